// One call of a command from the interface, and its answer. A shell turns each request it receives
// into an `Invocation`; the dispatcher (dispatcher.hpp) answers it exactly once through its
// `Responder`, from whichever thread finished the command.
//
//   Invocation call{"navigate", *tavum::json::parse(R"({"nodeId":"n3","animationMode":"None"})"),
//                   Responder([socket](Answer answer) { socket->send(answer.envelope()); })};
//   answer.ok;        // resolved (true) or rejected (false)
//   answer.json;      // the result's JSON text, or the error's: a JSON string or an `AppError` object
//   answer.envelope() // {"status":"ok","data":...} or {"status":"error","error":...}
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "tavum_json/pieced_text.hpp"
#include "tavum_json/value.hpp"

namespace tavum::app::commands {

// The request's payload: a JSON object of arguments, or raw bytes, which no command accepts.
using Bytes = std::vector<std::byte>;
using Arguments = std::variant<tavum::json::JsonValue, Bytes>;

struct Answer {
  Answer() = default;
  Answer(bool is_ok, std::string text, std::vector<tavum::json::KeptPiece> kept_pieces = {})
      : ok(is_ok), json(std::move(text)), kept(std::move(kept_pieces)) {}

  bool ok = false;
  // Compact JSON text: the result when resolved, the error value when rejected. Where `kept` is not
  // empty, the text without the kept pieces that go in at their places: only a responder that takes
  // pieces is answered so.
  std::string json;
  std::vector<tavum::json::KeptPiece> kept;

  static Answer resolved(std::string json) { return {true, std::move(json)}; }
  static Answer resolved(tavum::json::PiecedText text) { return {true, std::move(text.written), std::move(text.kept)}; }
  static Answer rejected(std::string json) { return {false, std::move(json)}; }
  // A rejection whose error value is a text (the framework's refusals, the text-error commands).
  static Answer rejected_text(std::string_view text);

  // The object the interface's bindings hand to the screens.
  std::string envelope() const;

  friend bool operator==(const Answer&, const Answer&) = default;
};

// Whether a responder's callback takes an answer whose long parts are kept pieces (a shell, which
// sends them without copying them together), or only whole text.
enum class AnswerPieces : bool { Whole, Kept };

// Answers one call exactly once. A responder dropped without answering (the command's task ended
// by a panic or by the runtime's shutdown) rejects the call, so the interface never waits forever.
class Responder {
 public:
  using Callback = std::move_only_function<void(Answer)>;

  explicit Responder(Callback callback, AnswerPieces pieces = AnswerPieces::Whole)
      : callback_(std::move(callback)), pieces_(pieces) {}
  Responder(Responder&& other) noexcept
      : callback_(std::exchange(other.callback_, nullptr)), pieces_(other.pieces_) {}
  Responder& operator=(Responder&& other) noexcept;
  Responder(const Responder&) = delete;
  Responder& operator=(const Responder&) = delete;
  ~Responder();

  // Later calls after the first are ignored: the first answer is the call's answer.
  void answer(Answer answer);
  bool answered() const { return !callback_; }

 private:
  Callback callback_;
  AnswerPieces pieces_;
};

struct Invocation {
  std::string name;
  Arguments arguments;
  Responder responder;
};

// The text with which an unanswered call is rejected.
inline constexpr std::string_view kNoAnswerText = "Command ended without an answer";

}  // namespace tavum::app::commands
