/*
 * Builds a check's line from the open sections and its text, prints it and keeps it if it failed.
 */
#include "self_test/unit_tester.hpp"

namespace engine {
namespace {

constexpr std::size_t LINE_WIDTH = 73;

}  // namespace

void UnitTester::test(std::string_view text, bool passed) {
  std::string line = "[";
  for (std::size_t i = 0; i < sections_.size(); ++i) {
    if (i != 0) line += "::";
    line += sections_[i];
  }
  line += "] ";
  line += text;
  // Without this guard the unsigned subtraction would wrap for longer labels.
  if (line.size() < LINE_WIDTH) line.append(LINE_WIDTH - line.size(), '.');
  line += passed ? "passed" : "failed";
  out_ << line << '\n';
  if (!passed) failed_.push_back(line);
  ++count_;
}

}  // namespace engine
