// The one way between the interface's page and the backend, the same in both shells. The page
// sends a call as JSON text and receives its answer with the same id:
//
//   → {"id":7,"cmd":"get_snapshot","args":{}}
//   ← {"id":7,"resolved":true,"value":{…}}        or  {"id":7,"resolved":false,"value":"…"}
//   ← {"event":"state-updated-event","payload":{"updates":["File"]}}   (events, unasked)
//
// A call may ask for its answer as the difference from the answer before (answer_delta.hpp); over
// the browser shell's socket a long answer then comes in pieces, and the desktop window, whose reply
// is one message, answers it whole.
//
// Every call is first held to the permission table (permissions.hpp); a refused call answers with
// the refusal text and never reaches the backend.
#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tavum_json/pieced_text.hpp"
#include "tavum_json/value.hpp"
#include "tavum_shell/permissions.hpp"

namespace tavum::shell {

// `json` is JSON text: the result when resolved (null for an empty one), the error otherwise; where
// `kept` is not empty, without the kept pieces that go in at their places (a long record's lists,
// passed on unread and uncopied).
struct Answer {
  Answer() = default;
  Answer(bool is_resolved, std::string text, std::vector<json::KeptPiece> kept_pieces = {})
      : resolved(is_resolved), json(std::move(text)), kept(std::move(kept_pieces)) {}

  bool resolved = false;
  std::string json;
  std::vector<json::KeptPiece> kept;
};
using AnswerCallback = std::function<void(Answer)>;

// What runs the calls; answers each exactly once, on any thread. `arguments` is the call's object of
// arguments as the bridge parsed it (an empty object for a call without any).
class Backend {
 public:
  virtual ~Backend() = default;
  virtual void invoke(std::string name, json::JsonValue arguments, AnswerCallback answer) = 0;
};

// The plugin commands a shell carries out itself ("plugin:log|log", the window's); none for a
// granted name the shell does not provide.
using PluginHandler = std::function<std::optional<Answer>(std::string_view name, std::string_view args_json)>;

// The plugin commands a shell answers later, off its own thread (the updater's network work): takes
// the call and returns true, then answers exactly once, on any thread; false for a name it does not
// take, which then goes to the `PluginHandler`.
using DeferredPluginHandler =
    std::function<bool(std::string_view name, std::string_view args_json, AnswerCallback answer)>;

// The largest answer a call gets, well below what one WebSocket may hold queued (BrowserShellOptions):
// a larger one is answered unresolved with a text that says so, and the page keeps its connection.
inline constexpr std::size_t kMaxAnswerBytes = 48u * 1024 * 1024;

// The JSON text of a string.
std::string json_string(std::string_view text);

// An answer's message as it is sent: its text, with a long answer's kept pieces left as pieces.
using AnswerMessage = json::PiecedText;
using AnswerReply = std::function<void(AnswerMessage)>;

// One call from the page: parses it, applies the permissions, then hands it to the plugin handler
// or the backend. `reply` receives the answer's message, exactly once, on any thread;
// a message without a usable id gets no answer (it is logged). A message that is not JSON as a
// whole but begins with its id is answered unresolved with the reader's message.
void handle_bridge_message(const CallSite& site, std::string_view message, Backend& backend,
                           const PluginHandler& plugins, AnswerReply reply);
// The same, with plugin commands that are answered later tried first.
void handle_bridge_message(const CallSite& site, std::string_view message, Backend& backend,
                           const DeferredPluginHandler& deferred, const PluginHandler& plugins,
                           AnswerReply reply);

// The message that carries an event to the page; `payload` is JSON text.
std::string event_message(std::string_view name, std::string_view payload);

// The browser shell's requests for the page's clipboard, which only the page can reach, and the
// page's replies; `request` pairs them:
//
//   ← {"clipboard":"read","request":3}
//   ← {"clipboard":"write","request":4,"text":"…"}
//   → {"clipboardReply":3,"ok":true,"text":"…"}     (a write's reply carries no text)
//   → {"clipboardReply":4,"ok":false,"error":"…"}
std::string clipboard_read_request(std::uint64_t request);
std::string clipboard_write_request(std::uint64_t request, std::string_view text);

struct ClipboardReply {
  std::uint64_t request = 0;
  // The text read (empty for a write), or the page's reason.
  std::expected<std::string, std::string> outcome;
};
// Whether the message is meant as a clipboard reply: the page writes the key first. Such a message
// never goes on as a call.
bool is_clipboard_reply(std::string_view message);
// The reply, or why the message is none.
std::expected<ClipboardReply, std::string> parse_clipboard_reply(std::string_view message);

// The page's own log records ("plugin:log|log" with {"level": 1…5, "message": "…"}, Trace 1 to
// Error 5), written as "[console] <message>" under the application's level filter, with any bearer
// credential the message quotes replaced by its size.
std::optional<Answer> forward_console_record(std::string_view args_json);

// `text` with each "Bearer <credential>" shown as "Bearer (<n> bytes)".
std::string without_credentials(std::string_view text);

}  // namespace tavum::shell
