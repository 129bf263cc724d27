// Turns the bytes an engine writes into text lines. Engines write UTF-8, Shift_JIS or UTF-16, and
// some switch mid-stream; the rules:
// - The stream's first bytes fix its form: a UTF-16 byte-order mark (FF FE or FE FF) makes the whole
//   stream UTF-16 of that byte order, split at the code unit 0x000A; a UTF-8 mark (EF BB BF) is
//   dropped. Anything else is split at the byte 0x0A and decoded line by line as below.
// - Lines are taken as UTF-8 while they are valid UTF-8. The first line that is not switches the
//   stream to the fallback for good: each line is then decoded after its own byte-order mark (UTF-8,
//   UTF-16LE or UTF-16BE, the mark dropped) or, without one, as Shift_JIS.
// - Malformed sequences become U+FFFD (WHATWG replacement); trailing carriage returns are removed.
// - A line longer than `kMaxLineBytes` is cut there and delivered marked as cut; the rest of it, up to
//   the next line end, is discarded, so an engine that never writes a line feed cannot exhaust memory.
// Bytes after the last line end are never delivered.
//
//   EngineLineDecoder decoder;
//   std::vector<DecodedLine> lines;
//   decoder.feed("id name X\r\nusi", lines);   // lines: {"id name X"}; "usi" waits for its line feed
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tavum::shogi::usi {

struct DecodedLine {
  std::string text;
  bool cut = false;  // the line was longer than the limit and holds only its beginning

  friend bool operator==(const DecodedLine&, const DecodedLine&) = default;
};

// Decodes one line of a stream split at the byte 0x0A (the line end not included). `fallback` is the
// stream's flag: off until the first line that is not valid UTF-8, then on for good.
std::string decode_engine_line(std::string_view bytes, bool& fallback);

class EngineLineDecoder {
 public:
  static constexpr std::size_t kMaxLineBytes = std::size_t{1} << 20;

  // Appends every line the bytes complete, in order.
  void feed(std::string_view bytes, std::vector<DecodedLine>& lines);

 private:
  enum class Form { Undecided, Bytes, Utf16Le, Utf16Be };

  void decide_form();
  void push_byte(char byte, std::vector<DecodedLine>& lines);
  void push_unit(char first, char second, std::vector<DecodedLine>& lines);
  void complete_line(std::vector<DecodedLine>& lines);
  void cut_line(std::vector<DecodedLine>& lines);
  std::string decode_line(std::string_view bytes);

  Form form_ = Form::Undecided;
  std::string start_;  // the first bytes, held until they decide the form
  std::string line_;
  bool fallback_ = false;
  bool discarding_ = false;  // dropping the rest of a cut line
  bool has_odd_byte_ = false;
  char odd_byte_ = 0;
};

}  // namespace tavum::shogi::usi
