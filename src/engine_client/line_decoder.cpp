#include "src/engine_client/line_decoder.hpp"

#include "kifu_convert/text_encoding.hpp"
#include "tavum_text/utf8.hpp"

namespace tavum::shogi::usi {
namespace {

using kifu_convert::Encoding;

void strip_trailing_carriage_returns(std::string& text) {
  while (!text.empty() && text.back() == '\r') text.pop_back();
}

// The length of a UTF-8 sequence that `lead` begins, or 0 for a byte that begins none.
std::size_t utf8_sequence_length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The length of `bytes` without a multi-byte sequence that the end cuts short, so that cutting a long
// UTF-8 line does not by itself make it invalid.
std::size_t without_cut_sequence(std::string_view bytes) {
  for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    const auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if (byte < 0x80) break;
    if (byte >= 0xC0) {
      const std::size_t length = utf8_sequence_length(byte);
      return length > back ? bytes.size() - back : bytes.size();
    }
  }
  return bytes.size();
}

}  // namespace

std::string decode_engine_line(std::string_view bytes, bool& fallback) {
  std::string text;
  if (!fallback && ::tavum::text::is_valid_utf8(bytes)) {
    text.assign(bytes);
  } else {
    fallback = true;
    // The mark test is made on every line while the fallback is on.
    if (const auto mark = kifu_convert::sniff_byte_order_mark(bytes)) {
      text = kifu_convert::decode_replacing(bytes.substr(mark->length), mark->encoding);
    } else {
      text = kifu_convert::decode_replacing(bytes, Encoding::ShiftJis);
    }
  }
  strip_trailing_carriage_returns(text);
  return text;
}

void EngineLineDecoder::feed(std::string_view bytes, std::vector<DecodedLine>& lines) {
  std::size_t pos = 0;
  if (form_ == Form::Undecided) {
    // At most three bytes decide; hold them until they do.
    while (pos < bytes.size() && form_ == Form::Undecided) {
      start_ += bytes[pos++];
      decide_form();
    }
    if (form_ == Form::Undecided) return;
    const std::string held = std::move(start_);
    start_.clear();
    for (char byte : held) push_byte(byte, lines);
  }
  for (; pos < bytes.size(); ++pos) push_byte(bytes[pos], lines);
}

void EngineLineDecoder::decide_form() {
  const std::string_view start = start_;
  const auto is_prefix_of = [&](std::string_view mark) { return mark.starts_with(start); };
  if (start == "\xFF\xFE") {
    form_ = Form::Utf16Le;
  } else if (start == "\xFE\xFF") {
    form_ = Form::Utf16Be;
  } else if (start == "\xEF\xBB\xBF") {
    form_ = Form::Bytes;
  } else if (!is_prefix_of("\xFF\xFE") && !is_prefix_of("\xFE\xFF") && !is_prefix_of("\xEF\xBB\xBF")) {
    form_ = Form::Bytes;
    return;  // the held bytes are content
  } else {
    return;  // could still become a mark
  }
  start_.clear();  // the mark itself is dropped
}

void EngineLineDecoder::push_byte(char byte, std::vector<DecodedLine>& lines) {
  if (form_ == Form::Utf16Le || form_ == Form::Utf16Be) {
    if (!has_odd_byte_) {
      odd_byte_ = byte;
      has_odd_byte_ = true;
      return;
    }
    has_odd_byte_ = false;
    push_unit(odd_byte_, byte, lines);
    return;
  }
  if (byte == '\n') {
    complete_line(lines);
    return;
  }
  if (discarding_) return;
  line_ += byte;
  if (line_.size() >= kMaxLineBytes) cut_line(lines);
}

void EngineLineDecoder::push_unit(char first, char second, std::vector<DecodedLine>& lines) {
  const bool line_feed = form_ == Form::Utf16Le ? (first == '\n' && second == '\0') : (first == '\0' && second == '\n');
  if (line_feed) {
    complete_line(lines);
    return;
  }
  if (discarding_) return;
  line_ += first;
  line_ += second;
  if (line_.size() >= kMaxLineBytes) cut_line(lines);
}

void EngineLineDecoder::complete_line(std::vector<DecodedLine>& lines) {
  if (discarding_) {
    // The line end of a cut line ends the discarded rest; it is no line of its own.
    discarding_ = false;
    return;
  }
  lines.push_back(DecodedLine{decode_line(line_), false});
  line_.clear();
}

void EngineLineDecoder::cut_line(std::vector<DecodedLine>& lines) {
  std::string_view kept = line_;
  if (form_ == Form::Bytes && !fallback_) kept = kept.substr(0, without_cut_sequence(kept));
  lines.push_back(DecodedLine{decode_line(kept), true});
  line_.clear();
  line_.shrink_to_fit();
  discarding_ = true;
}

std::string EngineLineDecoder::decode_line(std::string_view bytes) {
  if (form_ == Form::Bytes) return decode_engine_line(bytes, fallback_);
  std::string text =
      kifu_convert::decode_replacing(bytes, form_ == Form::Utf16Le ? Encoding::Utf16Le : Encoding::Utf16Be);
  strip_trailing_carriage_returns(text);
  return text;
}

}  // namespace tavum::shogi::usi
