// An answer told as its difference from the answer before on the same connection. A step on a long
// record changes the board and the current move in a session of megabytes whose move list and tree
// stay as they were: the page that asks for it is sent the few changed pieces and the places of the
// rest in the text it already holds, instead of the megabytes again.
//
//   → {"id":9,"cmd":"get_session_snapshot","args":{},"delta":1}
//   ← {"id":9,"resolved":true,"delta":{"base":8,"parts":[[0,5120],"…changed text…",[5200,3000000]]}}
//
// A whole answer longer than `kAnswerPieceBytes` goes in pieces, each a head line and a piece of the
// value's text as it is (the page reads one message as one task: a record's tens of megabytes in one
// would hold it for most of a second):
//
//   ← {"id":9,"resolved":true,"piece":1,"of":3}\n{"settings":…
//
// The pieces go as binary messages of that same UTF-8 text, 256 KiB each: Chromium takes 35 MB as
// 1 MiB text messages at about 21 MB/s (each one a task of 36–54 ms on the page), as 256 KiB text
// ones at 33 MB/s, and as 256 KiB binary ones, decoded by the page with TextDecoder, at 71 MB/s
// (bench/interface/transfer_ways.mjs); binary pieces of 1 MiB came at half that rate.
//
// `base` is the id of the answer before that asked for a difference (the page holds its value text);
// "delta" numbers the page's bases: a page that lost its base (it could not use a difference) asks
// with the next number, and the first answer of a number goes whole.
// a part [start, length] is that text's piece, counted in UTF-16 code units as the page's strings
// count it; a string part is new text. An answer that is not worth the telling, or the first, goes
// whole as usual, and either way its value becomes the next base.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavum_json/pieced_text.hpp"

namespace tavum::shell {

namespace detail {
class BaseIndex;
}  // namespace detail

inline constexpr std::size_t kAnswerPieceBytes = 256 * 1024;

// The number a page's call message asks for a difference with: a member "delta" that is a whole
// number above zero; none for a call that does not ask.
std::optional<std::uint64_t> delta_asked(std::string_view message);

// The parts of `next` told from `base` as a JSON array, or none when the parts would not be much
// smaller than `next` itself. Both are UTF-8 text; no part splits a character.
std::optional<std::string> delta_parts(std::string_view base, std::string_view next);

// One message for the page's socket.
struct SocketMessage {
  std::string text;
  bool binary = false;  // a piece of a long answer
  bool operator==(const SocketMessage&) const = default;
};

// The answers of one connection that asked for differences, in the order they are sent.
class AnswerDeltas {
 public:
  AnswerDeltas();
  ~AnswerDeltas();
  AnswerDeltas(AnswerDeltas&&) noexcept;
  AnswerDeltas& operator=(AnswerDeltas&&) noexcept;

  // The messages to send for `message`, an answer's message from the bridge to a call that asked
  // with `number`: a resolved answer with a value becomes the base, sent as its difference from the
  // base before where that has the same number and it pays, else whole (in pieces if long). A kept
  // text of the message that the base holds at the same place is told as the base's without being
  // read: the difference is the one the whole text would give.
  std::vector<SocketMessage> messages_to_send(json::PiecedText message, std::uint64_t number);
  // As `messages_to_send`, for a shell that replies to a call with one message (the desktop window):
  // the difference where it pays, else the answer whole.
  std::string message_to_send(json::PiecedText message, std::uint64_t number);
  // Gets the base ready for the next answer's telling. The look-up of a long base (megabytes of a
  // record's session) is most of a difference's cost: a shell calls this once the answer that set
  // the base has gone out, so that it is not paid on the way of the next answer. Where it was not
  // called, the next answer builds it.
  void index_base();

 private:
  // An answer taken in: whether it was a resolved answer with a value, which then became the base
  // (the message moved in, whole), and the difference's message where that pays.
  struct Telling {
    bool took_value = false;
    std::optional<std::string> difference;
  };
  Telling told(json::PiecedText& message, std::uint64_t number);
  // The base's value text, copied together first where it came in pieces.
  std::string_view base();

  std::string base_message_;  // the answer whose value is the base, as it came
  std::optional<json::PiecedText> pending_;  // the base's answer, until it is first copied together
  std::vector<json::KeptPiece> base_kept_;   // the base's kept texts, at their places in its value
  std::size_t base_value_start_ = 0;
  std::unique_ptr<const detail::BaseIndex> index_;  // of the base, once built
  std::uint64_t base_id_ = 0;
  std::uint64_t number_ = 0;
};

}  // namespace tavum::shell
