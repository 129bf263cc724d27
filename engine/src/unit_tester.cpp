/*
 * Runs the self-tests' bookkeeping: options are stored and looked up under lower-cased names, and
 * each check becomes one output line tagged with the sections currently pushed. Failed lines are
 * also kept for a later summary, while the counter takes in passed and failed checks alike.
 */
#include "unit_tester.hpp"

#include <cctype>
#include <charconv>
#include <iostream>

#include "misc.hpp"

namespace engine {
namespace {

constexpr std::size_t LINE_WIDTH = 73;

std::string lower(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return result;
}

}  // namespace

std::int64_t Option::int_value() const {
  if (kind_ == "spin") {
    std::int64_t value = 0;
    const char* begin = value_.data();
    // On text that is no number or does not fit, from_chars leaves value untouched, so the result
    // is 0.
    std::from_chars(begin, begin + value_.size(), value);
    return value;
  }
  return value_ == "true" ? 1 : 0;
}

void OptionsMap::set(std::string_view name, Option option) {
  options_[lower(name)] = std::move(option);
}

bool OptionsMap::contains(std::string_view name) const {
  return options_.contains(lower(name));
}

const Option& OptionsMap::operator[](std::string_view name) const {
  const auto found = options_.find(lower(name));
  if (found == options_.end()) {
    {
      const std::lock_guard lock(output_lock);
      std::cout << "Error : Options[" << name << "] , not found." << std::endl;
    }
    delayed_exit();
  }
  return found->second;
}

void UnitTester::test(std::string_view text, bool passed) {
  std::string line = "[";
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    if (i != 0) line += "::";
    line += sections_[i];
  }
  line += "] ";
  line += text;
  // "[Position] pos_is_ok()" has 22 characters and gets 51 dots; a line of 73 or more gets none.
  if (line.size() < LINE_WIDTH) line.append(LINE_WIDTH - line.size(), '.');
  line += passed ? "passed" : "failed";
  out_ << line << '\n';
  if (!passed) failed_.push_back(line);
  ++count_;
}

}  // namespace engine
