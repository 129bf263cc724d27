// The recorder the board core's self-tests report through.
//
// Each check prints one line, "[Section::Sub] text......passed", padded with
// dots to a fixed width; failed lines are kept for the closing summary.
//
//   UnitTester tester;
//   tester.push_section("Position");
//   tester.test("pos_is_ok()", position.pos_is_ok());
//   tester.pop_section();
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// One named setting of the unittest command; only its integer reading is needed here.
class Option {
 public:
  Option() = default;
  Option(std::string kind, std::string value) : kind_(std::move(kind)), value_(std::move(value)) {}
  // A "spin" option reads its value as a decimal number; any other kind gives
  // 1 for "true" and 0 otherwise.
  std::int64_t int_value() const;

 private:
  std::string kind_;
  std::string value_;
};

// Options found by name regardless of letter case.
class OptionsMap {
 public:
  void set(std::string_view name, Option option);
  bool contains(std::string_view name) const;
  // A missing name is a programming error: prints the error line and stops the program.
  const Option& operator[](std::string_view name) const;

 private:
  std::map<std::string, Option> options_;
};

class UnitTester {
 public:
  explicit UnitTester(std::ostream& out) : out_(out) {}

  void push_section(std::string name) { sections_.push_back(std::move(name)); }
  void pop_section() { sections_.pop_back(); }
  void test(std::string_view text, bool passed);

  OptionsMap& options() { return options_; }
  const OptionsMap& options() const { return options_; }
  const std::vector<std::string>& failed_lines() const { return failed_; }
  int check_count() const { return count_; }

 private:
  std::ostream& out_;
  std::vector<std::string> sections_;
  std::vector<std::string> failed_;
  OptionsMap options_;
  int count_ = 0;
};

}  // namespace engine
