/*
 * Produces the JSON text of a feedback request in two steps. `build_feedback_payload` cuts the
 * form's texts to their limits and gathers them with the program's own data; `payload_json` then
 * writes the result into a single string that nested ObjectWriters share. `truncate_dump` belongs
 * to neither step, so a dump has to be cut before it is passed in.
 */
#include "src/app/commands/feedback/payload.hpp"

#include <utility>

#include "src/app/bug_report/environment.hpp"
#include "tavum_json/json.hpp"
#include "tavum_text/utf8.hpp"

namespace tavum::app::commands::feedback {

namespace {

std::string_view frequency_text(FeedbackFrequency frequency) {
  switch (frequency) {
    case FeedbackFrequency::Always:
      return "always";
    case FeedbackFrequency::Sometimes:
      return "sometimes";
    case FeedbackFrequency::Once:
      return "once";
  }
  // Reached only by a value outside the three enumerators, which a cast could make.
  return "once";
}

// Appends members to one object text, a comma before every member but the first.
class ObjectWriter {
 public:
  // The opening brace goes out at construction, so a nested writer is made right after the outer
  // one's `raw_key` and closed before the outer one writes again. No destructor writes the closing
  // brace: after an error the text stays unfinished, and `payload_json` drops it.
  explicit ObjectWriter(std::string& out) : out_(out) { out_ += '{'; }
  std::expected<void, json::JsonError> text(std::string_view key, std::string_view value) {
    // Serialized before the key is written, so a value that fails adds nothing to `out_`.
    auto written = json::serialize(std::string(value));
    if (!written) return std::unexpected(written.error());
    key_(key);
    out_ += *written;
    return {};
  }
  std::expected<void, json::JsonError> optional_text(std::string_view key,
                                                     const std::optional<std::string>& value) {
    // An absent value writes neither key nor null and leaves `first_` alone, so no stray comma
    // follows. An empty text is written as "".
    if (!value) return {};
    return text(key, *value);
  }
  // The key; the caller writes the value.
  void raw_key(std::string_view key) { key_(key); }
  void close() { out_ += '}'; }

 private:
  // Keys go out unescaped, so they must be plain names without quotes, backslashes or control
  // characters.
  void key_(std::string_view key) {
    if (!first_) out_ += ',';
    first_ = false;
    out_ += '"';
    out_ += key;
    out_ += "\":";
  }
  std::string& out_;
  bool first_ = true;
};

}  // namespace

std::optional<std::string> truncate_chars(std::optional<std::string> text, std::size_t limit) {
  if (!text) return std::nullopt;
  std::size_t at = 0;
  // `at` moves by whole characters. For "字字字", three bytes each, and a limit of 2 it goes 0, 3, 6,
  // and the text is cut to 6 bytes. A text within the limit ends with `at` at its size and is
  // returned unchanged.
  for (std::size_t counted = 0; counted < limit && at < text->size(); ++counted) {
    at += text::read_utf8(*text, at).length;
  }
  if (at < text->size()) text->resize(at);
  return text;
}

std::string truncate_dump(std::string dump) {
  if (dump.size() <= kDumpLimitBytes) return dump;
  std::size_t cut = kDumpKeptBytes;
  // Steps back while the first byte to be dropped is a UTF-8 continuation byte (10xxxxxx), so that
  // no character is split. The index is valid because the dump is longer than the limit here.
  while (cut > 0 && (static_cast<unsigned char>(dump[cut]) & 0xC0) == 0x80)
    --cut;
  dump.resize(cut);
  // The note fills exactly the 96 bytes that `kDumpKeptBytes` leaves free. A longer note needs a
  // larger reserve there, or the result passes the limit.
  dump += kDumpCutNote;
  // `resize` keeps the old capacity; this asks for the dropped part's memory back.
  dump.shrink_to_fit();
  return dump;
}

FeedbackPayload build_feedback_payload(FeedbackInput input, std::optional<std::string> dump,
                                       std::string app_version, std::optional<std::string> webview) {
  FeedbackPayload payload;
  // The kind does not filter anything: fields of the other kind and a dump are passed on if
  // present, so the caller decides what to attach.
  payload.kind = input.kind == FeedbackKind::Bug ? "bug" : "opinion";
  payload.fields.summary = truncate_chars(std::move(input.summary), kSummaryLimit);
  payload.fields.detail = truncate_chars(std::move(input.detail), kDetailLimit);
  payload.fields.steps = truncate_chars(std::move(input.steps), kStepsLimit);
  payload.fields.expected = truncate_chars(std::move(input.expected), kExpectedLimit);
  if (input.frequency) payload.fields.frequency = std::string(frequency_text(*input.frequency));
  payload.fields.context = truncate_chars(std::move(input.context), kContextLimit);
  payload.fields.contact = truncate_chars(std::move(input.contact), kContactLimit);
  payload.fields.name = truncate_chars(std::move(input.name), kNameLimit);
  payload.meta =
      FeedbackMeta{std::move(app_version), std::string(app::bug_report::os_text()), std::move(webview)};
  payload.dump = std::move(dump);
  return payload;
}

std::expected<std::string, json::JsonError> payload_json(const FeedbackPayload& payload) {
  std::string out;
  // An estimate that spares most regrowth with a large dump: the extra eighth is for escapes such
  // as \n. A dump of 4,194,304 bytes reserves 4,719,104.
  out.reserve(512 + (payload.dump ? payload.dump->size() + payload.dump->size() / 8 : 0));
  ObjectWriter top(out);
  const FeedbackFields& f = payload.fields;
  auto fields = [&]() -> std::expected<void, json::JsonError> {
    ObjectWriter object(out);
    for (const auto& [key, value] :
         {std::pair<std::string_view, const std::optional<std::string>*>{"summary", &f.summary},
          {"detail", &f.detail},
          {"steps", &f.steps},
          {"expected", &f.expected},
          {"frequency", &f.frequency},
          {"context", &f.context},
          {"contact", &f.contact},
          {"name", &f.name}}) {
      if (auto written = object.optional_text(key, *value); !written) return written;
    }
    // With every field absent the loop writes nothing and the member is still sent, as
    // "fields":{}.
    object.close();
    return {};
  };
  auto meta = [&]() -> std::expected<void, json::JsonError> {
    ObjectWriter object(out);
    if (auto written = object.text("appVersion", payload.meta.app_version); !written) return written;
    if (auto written = object.text("os", payload.meta.os); !written) return written;
    if (auto written = object.optional_text("webview", payload.meta.webview); !written) return written;
    object.close();
    return {};
  };
  if (auto written = top.text("kind", payload.kind); !written) return std::unexpected(written.error());
  if (auto written = top.text("source", "app"); !written) return std::unexpected(written.error());
  top.raw_key("fields");
  if (auto written = fields(); !written) return std::unexpected(written.error());
  top.raw_key("meta");
  if (auto written = meta(); !written) return std::unexpected(written.error());
  if (auto written = top.optional_text("dump", payload.dump); !written)
    return std::unexpected(written.error());
  top.close();
  return out;
}

}  // namespace tavum::app::commands::feedback
