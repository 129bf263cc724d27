/*
 * Feeds raw page messages to the bridge and compares the reply texts, mostly character for
 * character. In most Bridge tests a backend double answers inside the call and an exchange
 * collects the replies, so both can be checked as soon as the send returns; only the deferred test
 * holds an answer back. The later tests cover the clipboard texts and the console records. Those
 * last ones change the shared log level, so they set it before they start a capture and put it to
 * Info afterwards.
 */
#include "tavum_shell/bridge.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <fmt/format.h>

#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"
#include "tavum_log/startup.hpp"

namespace tavum::shell {
namespace {
namespace bridge_test {

// Answers every call at once: "echo" with its arguments, "kept" with a list of which a kept text is
// a part, anything else with an error.
class EchoBackend final : public Backend {
 public:
  // The name is recorded before any answer goes out, so `calls` shows that a message got this far
  // whatever its outcome. Echoing the parsed arguments also reveals what the bridge passes on when
  // a message has none.
  void invoke(std::string name, json::JsonValue arguments, AnswerCallback answer) override {
    calls.push_back(name);
    if (name == "echo") {
      answer({true, json::write(arguments)});
    } else if (name == "kept") {
      // The kept text belongs at offset 1 of "[,1]", between the bracket and the comma, so the
      // joined value reads ["a","b",1].
      answer({true, "[,1]", {{1, std::make_shared<const std::string>(R"("a","b")")}}});
    } else {
      // The error is JSON already and must come out under "value" as an object, not as a quoted
      // string.
      answer({false, R"({"NotFound":"no such thing"})"});
    }
  }
  std::vector<std::string> calls;
};

// Collects replies in the order they are sent. The reply callback holds `this`, so an exchange
// must outlive every answer still to come.
struct Exchange {
  std::vector<std::string> replies;
  // By default the plugin handler is empty, so the bridge itself has to answer a permitted plugin
  // command that nobody handles.
  void send(const CallSite& site, std::string_view message, Backend& backend, const PluginHandler& plugins = {}) {
    handle_bridge_message(site, message, backend, plugins, [this](AnswerMessage reply) { replies.push_back(reply.whole()); });
  }
};

// The `true` is what lets commands through: with `false` the same echo call is refused in
// AForeignPageReachesNothing.
const CallSite kMain{"main", true};

TEST(Bridge, CallsReachTheBackendAndTheirAnswersKeepTheirId) {
  struct Case {
    std::string_view message;
    std::string_view reply;
    // Kept apart from the outcome, because a failed call may still have reached the backend: id 3
    // is rejected by the backend itself, while ids 4 to 7 are answered by the bridge without
    // calling it.
    bool reaches_backend;
  };
  // Ids 4 and 5 differ in how far they get: set_size is refused by the permission check, whereas
  // set_title passes it and fails only because the handler is empty. Id 2 shows that absent
  // arguments arrive as an empty object, and id 7 that an array is not accepted in its place.
  const Case cases[] = {
      {R"({"id":1,"cmd":"echo","args":{"nodeId":3}})", R"({"id":1,"resolved":true,"value":{"nodeId":3}})", true},
      {R"({"id":2,"cmd":"echo"})", R"({"id":2,"resolved":true,"value":{}})", true},
      {R"({"id":3,"cmd":"other","args":null})", R"({"id":3,"resolved":false,"value":{"NotFound":"no such thing"}})",
       true},
      {R"({"id":4,"cmd":"plugin:window|set_size","args":{}})",
       R"({"id":4,"resolved":false,"value":"Command plugin:window|set_size not allowed by ACL"})", false},
      {R"({"id":5,"cmd":"plugin:window|set_title","args":{}})",
       R"({"id":5,"resolved":false,"value":"Command plugin:window|set_title not found"})", false},
      {R"({"id":6,"args":{}})", R"({"id":6,"resolved":false,"value":"bridge message without a command name"})", false},
      {R"({"id":7,"cmd":"echo","args":[1]})",
       R"({"id":7,"resolved":false,"value":"command arguments must be a JSON object"})", false},
      {R"({"id":8,"cmd":"kept"})", R"({"id":8,"resolved":true,"value":["a","b",1]})", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    EchoBackend backend;
    Exchange exchange;
    exchange.send(kMain, c.message, backend);
    ASSERT_EQ(exchange.replies.size(), 1u);
    EXPECT_EQ(exchange.replies[0], c.reply);
    EXPECT_EQ(backend.calls.size(), c.reaches_backend ? 1u : 0u);
  }
}

// The page's JSON.stringify writes a lone surrogate as an escape, and a number can be out of range or
// the nesting too deep: the reader refuses the whole message, but its id is there to answer.
TEST(Bridge, AMessageTheReaderRefusesIsAnsweredWhenItsIdReads) {
  std::string deep = R"({"id":9,"cmd":"echo","args":{"a":)";
  // Every bracket is closed and "}}" ends the arguments and the message, so the text is well
  // formed and only its depth of 200 arrays can be the reason to refuse it.
  deep += std::string(200, '[') + std::string(200, ']') + "}}";
  // Only the start of each reply is given, since the reader's own wording follows it. The spaces
  // in the id 8 row check that the id is still found when the message is not written compactly.
  const std::pair<std::string, std::string_view> cases[] = {
      {R"({"id":7,"cmd":"echo","args":{"text":"\ud83d"}})", R"({"id":7,"resolved":false,"value":"bridge message cannot be read: )"},
      {R"( { "id" : 8 , "cmd":"echo","args":{"n":1e400}})", R"({"id":8,"resolved":false,"value":"bridge message cannot be read: )"},
      {deep, R"({"id":9,"resolved":false,"value":"bridge message cannot be read: )"},
      // The last of two values must not win quietly, in the arguments or in a value inside them.
      {R"({"id":10,"cmd":"echo","args":{"path":"/a.kif","path":"/b.kif"}})",
       R"({"id":10,"resolved":false,"value":"bridge message cannot be read: duplicate field `path`)"},
      {R"({"id":11,"cmd":"echo","args":{"config":{"black":{"kind":"Human"},"black":{}}}})",
       R"({"id":11,"resolved":false,"value":"bridge message cannot be read: duplicate field `black`)"},
  };
  for (const auto& [message, reply_start] : cases) {
    SCOPED_TRACE(message.substr(0, 60));
    EchoBackend backend;
    Exchange exchange;
    // Has to exist before the send, or the warning would be logged with nothing there to record
    // it.
    log::ScopedLogCapture capture;
    exchange.send(kMain, message, backend);
    ASSERT_EQ(exchange.replies.size(), 1u);
    EXPECT_TRUE(exchange.replies[0].starts_with(reply_start)) << exchange.replies[0];
    // A reply with no reader text would still end in a quote and a brace, two characters past the
    // prefix. Only a greater length proves that something was added; in the duplicate rows that
    // must come after the field name.
    EXPECT_GT(exchange.replies[0].size(), reply_start.size() + 2) << "the reader's own message follows";
    EXPECT_TRUE(backend.calls.empty());
    EXPECT_TRUE(capture.contains(log::Level::Warn, "bridge message cannot be read"));
  }
}

// A snapshot of a huge record must not cost the page its connection: an answer over the bound is
// refused in words, under the call's own id; one at the bound goes as it is.
TEST(Bridge, AnAnswerTooLargeToSendIsAnsweredWithAnError) {
  class LargeBackend final : public Backend {
   public:
    void invoke(std::string, json::JsonValue arguments, AnswerCallback answer) override {
      const std::size_t size = arguments.find("size")->as_unsigned();
      // The two quotes count towards the size, so the value is exactly `size` bytes long. A size
      // below 2 would wrap around in the subtraction.
      answer({true, "\"" + std::string(size - 2, 'x') + "\""});
    }
  };
  LargeBackend backend;
  log::ScopedLogCapture capture;
  Exchange exchange;
  exchange.send(kMain, R"({"id":1,"cmd":"get_snapshot","args":{"size":)" + std::to_string(kMaxAnswerBytes + 1) + "}}",
                backend);
  // Exactly at the bound, one byte less than the call before, so the pair pins the comparison down
  // to a single byte.
  exchange.send(kMain, R"({"id":2,"cmd":"get_snapshot","args":{"size":)" + std::to_string(kMaxAnswerBytes) + "}}",
                backend);
  ASSERT_EQ(exchange.replies.size(), 2u);
  const std::string refusal = fmt::format(
      "{{\"id\":1,\"resolved\":false,\"value\":\"the answer of get_snapshot is too large to send ({} bytes, at most {})\"}}",
      kMaxAnswerBytes + 1, kMaxAnswerBytes);
  EXPECT_EQ(exchange.replies[0], refusal);
  EXPECT_TRUE(capture.contains(log::Level::Error, "the answer of get_snapshot is too large to send"));
  EXPECT_TRUE(exchange.replies[1].starts_with(R"({"id":2,"resolved":true,"value":"xxx)"));
  // The bound applies to the value alone: the envelope, 33 bytes with its closing brace, comes on
  // top, so the whole reply is longer than kMaxAnswerBytes.
  EXPECT_EQ(exchange.replies[1].size(), kMaxAnswerBytes + std::string_view(R"({"id":2,"resolved":true,"value":})").size());
}

TEST(Bridge, AMessageWithoutAUsableIdIsDroppedUnanswered) {
  // An id must be a non-negative JSON number. Where the reader refuses the message, the id must
  // also be readable from its start: id 3 comes after "cmd" and is not used, unlike the leading
  // ids of the test above. 07 and 4x are not valid numbers, and twenty nines exceed 64 bits.
  for (std::string_view message : {"not json", R"({"cmd":"echo"})", R"({"id":"1","cmd":"echo"})", R"({"id":-1})",
                                   R"([1,2])", R"({"cmd":"echo","id":3,"x":"\ud83d"})", R"({"id":07,"x":1e400})",
                                   R"({"id":99999999999999999999,"x":1e400})", R"({"id":4x,"x":1e400})"}) {
    EchoBackend backend;
    Exchange exchange;
    exchange.send(kMain, message, backend);
    EXPECT_TRUE(exchange.replies.empty()) << message;
    EXPECT_TRUE(backend.calls.empty()) << message;
  }
}

TEST(Bridge, AForeignPageReachesNothing) {
  EchoBackend backend;
  Exchange exchange;
  // The page is still told under its id, in the same words as for a command that is not permitted,
  // so its call does not wait for ever.
  exchange.send({"main", false}, R"({"id":1,"cmd":"echo","args":{}})", backend);
  EXPECT_TRUE(backend.calls.empty());
  ASSERT_EQ(exchange.replies.size(), 1u);
  EXPECT_EQ(exchange.replies[0], R"({"id":1,"resolved":false,"value":"Command echo not allowed by ACL"})");
}

TEST(Bridge, GrantedPluginCommandsGoToTheShellsHandler) {
  EchoBackend backend;
  Exchange exchange;
  // The handler gets the arguments as JSON text, and what it returns becomes the value unchanged.
  // An empty optional means that it does not know the name.
  PluginHandler plugins = [](std::string_view name, std::string_view args) -> std::optional<Answer> {
    if (name == "plugin:window|set_title") return Answer{true, std::string{args}};
    return std::nullopt;
  };
  exchange.send(kMain, R"({"id":9,"cmd":"plugin:window|set_title","args":{"value":"x"}})", backend, plugins);
  EXPECT_TRUE(backend.calls.empty());
  ASSERT_EQ(exchange.replies.size(), 1u);
  EXPECT_EQ(exchange.replies[0], R"({"id":9,"resolved":true,"value":{"value":"x"}})");
}

TEST(Bridge, DeferredPluginCommandsAreAnsweredLaterAndOthersStillReachTheHandler) {
  EchoBackend backend;
  Exchange exchange;
  AnswerCallback kept;
  // Returning true claims the call, and the handler then owes the answer through the callback it
  // kept. Returning false passes the call on to the plain handler, which answers id 2 and does not
  // know id 3.
  DeferredPluginHandler deferred = [&kept](std::string_view name, std::string_view, AnswerCallback answer) {
    if (name != "plugin:updater|check") return false;
    kept = std::move(answer);
    return true;
  };
  PluginHandler plugins = [](std::string_view name, std::string_view) -> std::optional<Answer> {
    if (name == "plugin:window|title") return Answer{true, R"("t")"};
    return std::nullopt;
  };
  const auto send = [&](std::string_view message) {
    handle_bridge_message(kMain, message, backend, deferred, plugins,
                          [&exchange](AnswerMessage reply) { exchange.replies.push_back(reply.whole()); });
  };
  send(R"({"id":1,"cmd":"plugin:updater|check","args":{}})");
  EXPECT_TRUE(exchange.replies.empty());
  send(R"({"id":2,"cmd":"plugin:window|title","args":{}})");
  send(R"({"id":3,"cmd":"plugin:updater|install","args":{}})");
  ASSERT_TRUE(kept);
  kept({true, "null"});
  // Id 1 was sent first but comes last, because replies follow the order of the answers. The id is
  // what lets the page match them.
  EXPECT_EQ(exchange.replies, (std::vector<std::string>{
                                  R"({"id":2,"resolved":true,"value":"t"})",
                                  R"({"id":3,"resolved":false,"value":"Command plugin:updater|install not found"})",
                                  R"({"id":1,"resolved":true,"value":null})",
                              }));
  // Refused names never reach the deferred handler.
  kept = nullptr;
  // `kept` was emptied just before, so finding it still empty shows that the deferred handler did
  // not claim this call.
  handle_bridge_message({"main", false}, R"({"id":4,"cmd":"plugin:updater|check","args":{}})", backend, deferred,
                        plugins, [&exchange](AnswerMessage reply) { exchange.replies.push_back(reply.whole()); });
  EXPECT_FALSE(kept);
  EXPECT_TRUE(backend.calls.empty());
}

TEST(Bridge, EventsCarryTheirNameAndPayload) {
  // The payload is inserted as JSON, so it must be valid JSON already; it is not quoted or escaped
  // again.
  EXPECT_EQ(event_message("state-updated-event", R"({"updates":["File"]})"),
            R"({"event":"state-updated-event","payload":{"updates":["File"]}})");
}

TEST(ClipboardMessages, RequestsCarryTheirNumberAndTextAsJson) {
  EXPECT_EQ(clipboard_read_request(3), R"({"clipboard":"read","request":3})");
  // The quote and the line break are escaped, while the triangle stays as UTF-8.
  EXPECT_EQ(clipboard_write_request(4, "a\"b\n▲"), R"({"clipboard":"write","request":4,"text":"a\"b\n▲"})");
}

TEST(ClipboardMessages, RepliesAreToldFromCallsAndReadWhole) {
  struct Row {
    std::string message;
    bool is_reply;
    // Two levels of failure: the outer one means that the message is malformed, the inner
    // `outcome` that a well-formed reply reports that the page's clipboard access failed.
    std::expected<ClipboardReply, std::string> parsed;
  };
  const auto reply = [](std::uint64_t request, std::expected<std::string, std::string> outcome) {
    return std::expected<ClipboardReply, std::string>(ClipboardReply{request, std::move(outcome)});
  };
  const auto refused = [](std::string why) { return std::expected<ClipboardReply, std::string>(std::unexpected(why)); };
  // Missing optional fields get defaults: id 4 has no text and yields an empty one, id 6 has no
  // error and yields a stock reason. A field of the wrong type makes the whole reply malformed.
  const Row rows[] = {
      {R"({"clipboardReply":3,"ok":true,"text":"x y"})", true, reply(3, "x y")},
      {R"( { "clipboardReply":4,"ok":true})", true, reply(4, "")},
      {R"({"clipboardReply":5,"ok":false,"error":"denied"})", true, reply(5, std::unexpected(std::string{"denied"}))},
      {R"({"clipboardReply":6,"ok":false})", true, reply(6, std::unexpected(std::string{"the page gave no reason"}))},
      {R"({"clipboardReply":-1,"ok":true})", true, refused("clipboard reply without a usable request number")},
      {R"({"clipboardReply":7,"ok":"yes"})", true, refused("clipboard reply without \"ok\"")},
      {R"({"clipboardReply":8,"ok":true,"text":5})", true, refused("clipboard reply whose text is not a string")},
      // A call that merely mentions the key is a call.
      {R"({"id":1,"cmd":"x","args":{"clipboardReply":1}})", false, refused("")},
      {"", false, refused("")},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(is_clipboard_reply(row.message), row.is_reply) << row.message;
    // Calls are not parsed as replies, so the expected value in those rows is only a filler.
    if (!row.is_reply) continue;
    auto parsed = parse_clipboard_reply(row.message);
    ASSERT_EQ(parsed.has_value(), row.parsed.has_value()) << row.message;
    if (parsed) {
      EXPECT_EQ(parsed->request, row.parsed->request);
      EXPECT_EQ(parsed->outcome, row.parsed->outcome) << row.message;
    } else {
      EXPECT_EQ(parsed.error(), row.parsed.error());
    }
  }
  EXPECT_TRUE(parse_clipboard_reply(R"({"clipboardReply":1,)").error().starts_with("clipboard reply cannot be read"));
}

TEST(ConsoleRecords, PassTheApplicationsLevelFilterAsConsoleLines) {
  struct Case {
    std::string_view args;
    bool resolved;
    // Empty both for a record that is accepted but filtered out and for one that is rejected;
    // `resolved` tells the two apart.
    std::optional<log::Level> logged;
  };
  const Case cases[] = {
      {R"({"level":5,"message":"boom"})", true, log::Level::Error},
      {R"({"level":4,"message":"careful"})", true, log::Level::Warn},
      {R"({"level":3,"message":"hello"})", true, std::nullopt},  // Info is above the Warn filter
      {R"({"level":1,"message":"detail"})", true, std::nullopt},
      {R"({"level":6,"message":"x"})", false, std::nullopt},
      {R"({"message":"x"})", false, std::nullopt},
      {R"({"level":3})", false, std::nullopt},
  };
  log::apply_app_log_level(log::LevelFilter::Warn);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    log::ScopedLogCapture capture;
    auto answer = forward_console_record(c.args);
    // Even unusable arguments get an answer, a failed one, rather than an empty optional that
    // would mean an unknown command.
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->resolved, c.resolved);
    auto records = capture.records();
    std::vector<log::Record> console;
    for (const auto& record : records) {
      // What reaches the log file and standard output: the records the filter lets through.
      if (record.message.starts_with("[console] ") && log::log_level_filter(record.level, record.target)) {
        console.push_back(record);
      }
    }
    if (c.logged) {
      ASSERT_EQ(console.size(), 1u);
      EXPECT_EQ(console[0].level, *c.logged);
    } else {
      EXPECT_TRUE(console.empty());
    }
  }
  log::apply_app_log_level(log::LevelFilter::Info);
}

// A page's failed request may quote its headers; the credential never reaches the log, at any level.
TEST(ConsoleRecords, ABearerCredentialIsLoggedByItsSizeAlone) {
  // The size counts only the credential, which ends at a space or a quote. The scheme word keeps
  // its case and spacing. "bearers" is a different word, and a final "Bearer" has nothing after it
  // to hide.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"Authorization: Bearer abc.DEF-123", "Authorization: Bearer (11 bytes)"},
      {R"(fetch failed {"Authorization":"bearer s3cr3t","x":1})",
       R"text(fetch failed {"Authorization":"bearer (6 bytes)","x":1})text"},
      {"BEARER  tok1 and Bearer tok22", "BEARER  (4 bytes) and Bearer (5 bytes)"},
      {"bearers of news; Bearer", "bearers of news; Bearer"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(without_credentials(text), shown);
  // Level 1 is logged as Trace, so a stricter filter could hide the very record this test looks
  // for.
  log::apply_app_log_level(log::LevelFilter::Trace);
  log::ScopedLogCapture capture;
  ASSERT_TRUE(forward_console_record(R"({"level":1,"message":"GET /api Authorization: Bearer sk-live-42"})"));
  log::apply_app_log_level(log::LevelFilter::Info);
  EXPECT_TRUE(capture.contains(log::Level::Trace, "[console] GET /api Authorization: Bearer (10 bytes)"));
  // Looks through every captured record, so a second line quoting the raw message would fail as
  // well.
  for (const auto& record : capture.records()) EXPECT_EQ(record.message.find("sk-live-42"), std::string::npos);
}

}  // namespace bridge_test
}  // namespace
}  // namespace tavum::shell
