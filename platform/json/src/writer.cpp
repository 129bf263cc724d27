#include "tavum_json/detail_writer.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "tavum_json/detail_format.hpp"
#include "tavum_text/json_lexis.hpp"
#include "tavum_text/utf8.hpp"

namespace tavum::json::detail {
namespace {

// Each byte that starts no valid sequence becomes one U+FFFD, so that the text always reads back.
constexpr auto kLossy = ::tavum::text::Replacement::EachByte;

constexpr std::string_view INVALID_PATH = "path contains invalid UTF-8 characters";

void append_escaped(std::string& out, std::string_view text) {
  // Keys and most values need no escape at all: they are copied with their quotes in one step.
  const std::size_t first = ::tavum::text::json_plain_run_end(text, 0);
  if (first == text.size()) {
    const std::size_t at = out.size();
    out.resize(at + text.size() + 2);
    char* const quoted = out.data() + at;
    quoted[0] = '"';
    if (!text.empty()) std::memcpy(quoted + 1, text.data(), text.size());
    quoted[text.size() + 1] = '"';
    return;
  }
  out += '"';
  std::size_t run = 0;
  for (std::size_t i = first; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text, run, i - run);
    run = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        fmt::format_to(std::back_inserter(out), "\\u{:04x}", c);
    }
  }
  out.append(text, run);
  out += '"';
}

// Buffers of finished writers, reused by the next writer on the thread (writers may nest). A large
// text (a game's snapshot with its analyses runs to tens of megabytes) is written into a buffer that
// is already there and copied out at its own size: growing a fresh buffer for it each time, with
// every page of it new to the process, cost several times what writing the text does.
constexpr std::size_t KEPT_BUFFERS = 4;
constexpr std::size_t KEPT_BYTES = 64 * 1024 * 1024;  // all buffers a thread keeps, together
thread_local std::vector<std::string> kept_buffers;

std::size_t kept_bytes() {
  std::size_t total = 0;
  for (const std::string& buffer : kept_buffers)
    total += buffer.capacity();
  return total;
}

}  // namespace

// The largest kept buffer: the first writer of a thread is the one that writes the whole text.
TextWriter::TextWriter(bool pretty, PathPolicy paths)
    : pretty_(pretty), lossy_paths_(paths == PathPolicy::Lossy) {
  if (kept_buffers.empty()) return;
  auto largest = std::max_element(
      kept_buffers.begin(), kept_buffers.end(),
      [](const std::string& a, const std::string& b) { return a.capacity() < b.capacity(); });
  out_ = std::move(*largest);
  kept_buffers.erase(largest);
  out_.clear();
}

TextWriter::~TextWriter() {
  if (kept_buffers.size() < KEPT_BUFFERS && kept_bytes() + out_.capacity() <= KEPT_BYTES) {
    kept_buffers.push_back(std::move(out_));
  }
}

std::string TextWriter::take() {
  return std::string(out_);
}

PiecedText TextWriter::take_pieces() { return PiecedText{take(), std::move(kept_)}; }

void TextWriter::new_line() {
  out_ += '\n';
  out_.append(2 * frames_.size(), ' ');
}

void TextWriter::number(double value) {
  before_value();
  append_json_double(out_, value);
}

void TextWriter::number(float value) {
  before_value();
  append_json_float(out_, value);
}

void TextWriter::put_escaped(std::string_view text) {
  if (::tavum::text::is_valid_utf8(text)) {
    append_escaped(out_, text);
  } else {
    append_escaped(out_, ::tavum::text::replace_invalid_utf8(text, kLossy));
  }
}

bool TextWriter::path(std::string_view text) {
  if (!::tavum::text::is_valid_utf8(text)) {
    if (lossy_paths_) {
      before_value();
      append_escaped(out_, ::tavum::text::replace_invalid_utf8(text, kLossy));
      return true;
    }
    error_ = JsonError{std::string(INVALID_PATH)};
    return false;
  }
  before_value();
  append_escaped(out_, text);
  return true;
}

void TextWriter::value(const JsonValue& value) {
  switch (value.kind()) {
    case JsonValue::Kind::Null:
      null();
      break;
    case JsonValue::Kind::Bool:
      boolean(value.as_bool());
      break;
    case JsonValue::Kind::Unsigned:
      unsigned_integer(value.as_unsigned());
      break;
    case JsonValue::Kind::Negative:
      negative_integer(value.as_negative());
      break;
    case JsonValue::Kind::Double:
      number(value.as_double());
      break;
    case JsonValue::Kind::String:
      string(value.as_string());
      break;
    case JsonValue::Kind::Array:
      begin_array();
      for (const JsonValue& item : value.as_array())
        this->value(item);
      end_array();
      break;
    case JsonValue::Kind::Object:
      begin_object();
      for (const auto& [name, item] : value.as_object()) {
        key(name);
        this->value(item);
      }
      end_object();
      break;
  }
}

void ValueWriter::null() {
  put(JsonValue());
}
void ValueWriter::boolean(bool value) {
  put(JsonValue(value));
}
void ValueWriter::unsigned_integer(std::uint64_t value) {
  put(JsonValue(value));
}
void ValueWriter::negative_integer(std::int64_t value) {
  put(JsonValue::from_signed(value));
}
void ValueWriter::number(double value) {
  put(JsonValue::from_double(value));
}
void ValueWriter::number(float value) {
  // Settings files keep a float as the double of exactly its value (0.3F as 0.30000001192092896); the
  // text writers write its shortest form.
  put(JsonValue::from_double(static_cast<double>(value)));
}
void ValueWriter::value(const JsonValue& value) {
  put(value);
}
void ValueWriter::key(std::string_view name) {
  frames_.back().key.assign(name);
}
void ValueWriter::end_object() {
  close();
}
void ValueWriter::end_array() {
  close();
}
JsonValue ValueWriter::take() {
  return std::move(root_);
}

void ValueWriter::begin_object() {
  frames_.emplace_back();
  frames_.back().container = JsonValue(JsonObject{});
}

void ValueWriter::begin_array() {
  frames_.emplace_back();
  frames_.back().container = JsonValue(JsonArray{});
}

void ValueWriter::string(std::string_view text) {
  put(JsonValue(::tavum::text::is_valid_utf8(text) ? std::string(text)
                                                   : ::tavum::text::replace_invalid_utf8(text, kLossy)));
}

bool ValueWriter::path(std::string_view text) {
  if (!::tavum::text::is_valid_utf8(text)) {
    error_ = JsonError{std::string(INVALID_PATH)};
    return false;
  }
  put(JsonValue(std::string(text)));
  return true;
}

void ValueWriter::put(JsonValue value) {
  if (frames_.empty()) {
    root_ = std::move(value);
    return;
  }
  Frame& frame = frames_.back();
  if (frame.container.kind() == JsonValue::Kind::Array) {
    frame.container.as_array().push_back(std::move(value));
  } else {
    frame.container.as_object().insert_or_assign(std::move(frame.key), std::move(value));
  }
}

void ValueWriter::close() {
  JsonValue container = std::move(frames_.back().container);
  frames_.pop_back();
  put(std::move(container));
}

}  // namespace tavum::json::detail
