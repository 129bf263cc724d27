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

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "usi/options.hpp"

namespace engine {

// The tester carries its own option table: the unittest command's parameters (such as
// "random_player_loop"), registered by whoever runs the self-tests.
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
