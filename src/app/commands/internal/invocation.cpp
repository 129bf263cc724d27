/*
 * Turns answers into JSON text and hands each to its callback, which is emptied as it is used so
 * that no call is answered twice.
 */
#include "src/app/commands/internal/invocation.hpp"

#include "tavum_json/json.hpp"

namespace tavum::app::commands {

Answer Answer::rejected_text(std::string_view text) {
  return rejected(tavum::json::write(tavum::json::JsonValue(std::string(text))));
}

std::string Answer::envelope() const {
  std::string out = ok ? R"({"status":"ok","data":)" : R"({"status":"error","error":)";
  // Without this an empty text would leave the envelope with no value, which is not valid JSON.
  out += json.empty() ? "null" : json;
  out += '}';
  return out;
}

Responder& Responder::operator=(Responder&& other) noexcept {
  if (this != &other) {
    // The assignment is about to overwrite the callback, so the call it belongs to is rejected
    // first.
    if (callback_) callback_(Answer::rejected_text(kNoAnswerText));
    callback_ = std::exchange(other.callback_, nullptr);
    pieces_ = other.pieces_;
  }
  return *this;
}

Responder::~Responder() {
  if (callback_) callback_(Answer::rejected_text(kNoAnswerText));
}

void Responder::answer(Answer answer) {
  if (!callback_) return;
  // Emptied before it runs, so a second answer made from inside the callback finds nothing to
  // call.
  Callback callback = std::exchange(callback_, nullptr);
  if (pieces_ == AnswerPieces::Whole && !answer.kept.empty()) {
    answer.json = tavum::json::PiecedText{std::move(answer.json), std::move(answer.kept)}.whole();
    answer.kept.clear();
  }
  callback(std::move(answer));
}

}  // namespace tavum::app::commands
