// Splits one line into words separated by blanks (only the blank: a tab belongs to a word).
//
//   LineScanner scanner("go btime 100");
//   scanner.get_text();          // "go"
//   scanner.peek_text();         // "btime", still pending
//   scanner.get_text();          // "btime"
//   scanner.get_number(0);       // 100
//   scanner.eol();               // true
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class LineScanner {
 public:
  explicit LineScanner(std::string line) : line_(std::move(line)) {}

  // The next word without consuming it (empty at the end of the line).
  std::string peek_text();
  // The next word (empty at the end of the line).
  std::string get_text();
  // The next word's leading decimal number (0 when it has none); `default_value` when no word is left.
  // A number beyond the signed 64-bit range gives the nearest limit.
  int64_t get_number(int64_t default_value);
  // No word pending and nothing but the end of the line left.
  bool eol() const;

 private:
  std::string line_;
  uint32_t position_ = 0;
  std::string pending_token_;
};

}  // namespace engine
