/*
 * Reads a line word by word through a one-word buffer: peek_text fills pending_token_, get_text
 * empties it, and get_number converts the word get_text hands out.
 */
#include "util/line_scanner.hpp"

#include "util/strings.hpp"

namespace engine {
namespace {

bool is_blank(char c) {
  return c == ' ';
}

}  // namespace

std::string LineScanner::peek_text() {
  // A pending word is returned as it is, so repeated peeks do not move position_.
  if (!pending_token_.empty()) return pending_token_;
  while (position_ < line_.size() && is_blank(line_[position_])) ++position_;
  while (position_ < line_.size() && !is_blank(line_[position_])) pending_token_ += line_[position_++];
  while (position_ < line_.size() && is_blank(line_[position_])) ++position_;
  // Blanks after the word are already skipped, so eol() holds once the last word of "100 " is
  // taken.
  return pending_token_;
}

std::string LineScanner::get_text() {
  std::string word = peek_text();
  pending_token_.clear();
  return word;
}

int64_t LineScanner::get_number(int64_t default_value) {
  const std::string word = get_text();
  if (word.empty()) return default_value;
  return leading_int64_saturated(word);
}

bool LineScanner::eol() const {
  return pending_token_.empty() && position_ >= line_.size();
}

}  // namespace engine
