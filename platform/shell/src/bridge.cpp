#include "tavum_shell/bridge.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"

namespace tavum::shell {
namespace {

constexpr std::string_view kBridgeTarget = "tavum_shell::bridge";
constexpr std::string_view kConsoleTarget = "tavum_ui";

// Written in one piece of the right size, the kept pieces left as they are: a long record's session
// is megabytes, which a formatted write would copy again at every growth of its buffer.
AnswerMessage answer_message(std::uint64_t id, Answer answer) {
  const std::string head = fmt::format(R"({{"id":{},"resolved":{},"value":)", id, answer.resolved ? "true" : "false");
  const std::string_view value =
      answer.json.empty() && answer.kept.empty() ? std::string_view("null") : std::string_view(answer.json);
  AnswerMessage message;
  message.written.reserve(head.size() + value.size() + 1);
  message.written += head;
  message.written += value;
  message.written += '}';
  message.kept = std::move(answer.kept);
  for (json::KeptPiece& piece : message.kept) piece.at += head.size();
  return message;
}

// The answer of a call, or the refusal of an answer too large to send: a shell that cut the page off
// over one answer would leave it without the backend.
AnswerMessage sendable_answer_message(std::uint64_t id, std::string_view command, Answer answer) {
  const std::size_t size = answer.json.size() + json::kept_size(answer.kept);
  if (size <= kMaxAnswerBytes) return answer_message(id, std::move(answer));
  const std::string why = fmt::format("the answer of {} is too large to send ({} bytes, at most {})", command,
                                      size, kMaxAnswerBytes);
  log::error(kBridgeTarget, "{} (call {})", why, id);
  return answer_message(id, {false, json_string(why)});
}

bool is_json_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The id of a message that the JSON reader refuses as a whole (a lone surrogate escape, a number out
// of range, nesting too deep), when it is the message's first member as the page writes it:
// `{"id":7,...`. Such a call can still be answered, so the page's promise does not wait for ever.
std::optional<std::uint64_t> leading_id(std::string_view message) {
  std::size_t pos = 0;
  const auto skip_space = [&] {
    while (pos < message.size() && is_json_space(message[pos])) ++pos;
  };
  const auto take = [&](std::string_view expected) {
    skip_space();
    if (message.substr(pos, expected.size()) != expected) return false;
    pos += expected.size();
    return true;
  };
  if (!take("{") || !take("\"id\"") || !take(":")) return std::nullopt;
  skip_space();
  const std::size_t start = pos;
  std::uint64_t id = 0;
  while (pos < message.size() && message[pos] >= '0' && message[pos] <= '9') {
    const auto digit = static_cast<std::uint64_t>(message[pos] - '0');
    if (id > (UINT64_MAX - digit) / 10) return std::nullopt;
    id = id * 10 + digit;
    ++pos;
  }
  if (pos == start || (message[start] == '0' && pos - start > 1)) return std::nullopt;
  skip_space();
  if (pos >= message.size() || (message[pos] != ',' && message[pos] != '}')) return std::nullopt;
  return id;
}

}  // namespace

std::string json_string(std::string_view text) { return json::write(json::JsonValue(std::string{text})); }

std::string event_message(std::string_view name, std::string_view payload) {
  return fmt::format(R"({{"event":{},"payload":{}}})", json_string(name), payload.empty() ? "null" : payload);
}

std::string clipboard_read_request(std::uint64_t request) {
  return fmt::format(R"({{"clipboard":"read","request":{}}})", request);
}

std::string clipboard_write_request(std::uint64_t request, std::string_view text) {
  return fmt::format(R"({{"clipboard":"write","request":{},"text":{}}})", request, json_string(text));
}

bool is_clipboard_reply(std::string_view message) {
  std::size_t pos = 0;
  while (pos < message.size() && is_json_space(message[pos])) ++pos;
  if (pos >= message.size() || message[pos] != '{') return false;
  ++pos;
  while (pos < message.size() && is_json_space(message[pos])) ++pos;
  return message.substr(pos).starts_with(R"("clipboardReply")");
}

std::expected<ClipboardReply, std::string> parse_clipboard_reply(std::string_view message) {
  auto parsed = json::parse(message);
  if (!parsed) return std::unexpected(fmt::format("clipboard reply cannot be read: {}", parsed.error().text()));
  const json::JsonValue* request = parsed->find("clipboardReply");
  const json::JsonValue* ok = parsed->find("ok");
  if (!request || request->kind() != json::JsonValue::Kind::Unsigned) {
    return std::unexpected(std::string{"clipboard reply without a usable request number"});
  }
  if (!ok || ok->kind() != json::JsonValue::Kind::Bool) {
    return std::unexpected(std::string{"clipboard reply without \"ok\""});
  }
  ClipboardReply reply{request->as_unsigned(), std::string{}};
  const auto text_of = [&](std::string_view key) -> std::optional<std::string> {
    const json::JsonValue* value = parsed->find(key);
    if (!value) return std::string{};
    if (value->kind() != json::JsonValue::Kind::String) return std::nullopt;
    return value->as_string();
  };
  if (ok->as_bool()) {
    auto text = text_of("text");
    if (!text) return std::unexpected(std::string{"clipboard reply whose text is not a string"});
    reply.outcome = std::move(*text);
  } else {
    auto error = text_of("error");
    reply.outcome = std::unexpected(error && !error->empty() ? std::move(*error) : std::string{"the page gave no reason"});
  }
  return reply;
}

void handle_bridge_message(const CallSite& site, std::string_view message, Backend& backend,
                           const PluginHandler& plugins, AnswerReply reply) {
  handle_bridge_message(site, message, backend, DeferredPluginHandler{}, plugins, std::move(reply));
}

void handle_bridge_message(const CallSite& site, std::string_view message, Backend& backend,
                           const DeferredPluginHandler& deferred, const PluginHandler& plugins,
                           AnswerReply reply) {
  // Arguments are read by type, and a typed reader refuses a repeated field: the last of two must
  // not win quietly.
  auto parsed = json::parse(message, json::RepeatedKeys::Refuse);
  if (!parsed) {
    if (auto call = leading_id(message)) {
      const std::string why = fmt::format("bridge message cannot be read: {}", parsed.error().text());
      log::warn(kBridgeTarget, "{} (call {})", why, *call);
      reply(answer_message(*call, {false, json_string(why)}));
      return;
    }
  }
  const json::JsonValue* id = parsed ? parsed->find("id") : nullptr;
  if (!id || id->kind() != json::JsonValue::Kind::Unsigned) {
    log::warn(kBridgeTarget, "bridge message without a usable id dropped");
    return;
  }
  const std::uint64_t call = id->as_unsigned();
  const json::JsonValue* name = parsed->find("cmd");
  if (!name || name->kind() != json::JsonValue::Kind::String) {
    reply(answer_message(call, {false, json_string("bridge message without a command name")}));
    return;
  }
  json::JsonValue args{json::JsonObject{}};
  // The message is an object (it has an id); its arguments move on as they were parsed.
  json::JsonObject& members = parsed->as_object();
  if (auto value = members.find("args"); value != members.end() && !value->second.is_null()) {
    if (value->second.kind() != json::JsonValue::Kind::Object) {
      reply(answer_message(call, {false, json_string("command arguments must be a JSON object")}));
      return;
    }
    args = std::move(value->second);
  }
  const std::string& command = name->as_string();
  if (auto refusal = refuse_invocation(site, command)) {
    reply(answer_message(call, {false, json_string(*refusal)}));
    return;
  }
  if (command.starts_with("plugin:")) {
    // The shell's own commands read their few arguments from text.
    const std::string args_json = json::write(args);
    auto later = [call, reply](Answer answer) { reply(answer_message(call, std::move(answer))); };
    if (deferred && deferred(command, args_json, later)) return;
    std::optional<Answer> answer = plugins ? plugins(command, args_json) : std::nullopt;
    if (!answer) answer = Answer{false, json_string(fmt::format("Command {} not found", command))};
    reply(answer_message(call, std::move(*answer)));
    return;
  }
  backend.invoke(command, std::move(args), [call, command, reply = std::move(reply)](Answer answer) {
    reply(sendable_answer_message(call, command, std::move(answer)));
  });
}

std::string without_credentials(std::string_view text) {
  // "Bearer <credential>" as an Authorization header or a fetch's options quote it; the word is
  // matched regardless of case and the credential runs to the next blank or quote.
  constexpr std::string_view kScheme = "bearer";
  std::string out;
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const bool scheme_here =
        text.size() - at > kScheme.size() &&
        std::equal(kScheme.begin(), kScheme.end(), text.begin() + static_cast<std::ptrdiff_t>(at),
                   [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? static_cast<char>(b - 'A' + 'a') : b); }) &&
        (text[at + kScheme.size()] == ' ' || text[at + kScheme.size()] == '\t');
    if (!scheme_here) {
      out += text[at++];
      continue;
    }
    std::size_t start = at + kScheme.size();
    while (start < text.size() && (text[start] == ' ' || text[start] == '\t')) ++start;
    std::size_t end = start;
    while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '"' && text[end] != '\'' &&
           text[end] != '\n' && text[end] != ',' && text[end] != '}') {
      ++end;
    }
    out.append(text.substr(at, start - at));
    out += fmt::format("({} bytes)", end - start);
    at = end;
  }
  return out;
}

std::optional<Answer> forward_console_record(std::string_view args_json) {
  auto args = json::parse(args_json);
  const json::JsonValue* level = args ? args->find("level") : nullptr;
  const json::JsonValue* text = args ? args->find("message") : nullptr;
  if (!level || level->kind() != json::JsonValue::Kind::Unsigned || !text ||
      text->kind() != json::JsonValue::Kind::String) {
    return Answer{false, json_string("invalid args for command plugin:log|log")};
  }
  log::Level as_level;
  switch (level->as_unsigned()) {
    case 1: as_level = log::Level::Trace; break;
    case 2: as_level = log::Level::Debug; break;
    case 3: as_level = log::Level::Info; break;
    case 4: as_level = log::Level::Warn; break;
    case 5: as_level = log::Level::Error; break;
    default: return Answer{false, json_string("invalid args for command plugin:log|log: unknown level")};
  }
  if (log::enabled(as_level, kConsoleTarget)) {
    log::write(as_level, kConsoleTarget, fmt::format("[console] {}", without_credentials(text->as_string())));
  }
  return Answer{true, "null"};
}

}  // namespace tavum::shell
