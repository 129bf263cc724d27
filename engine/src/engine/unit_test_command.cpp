/*
 * Runs the self-tests behind one command and reports them on one stream. The words are parsed
 * first, so that the options are in the tester's table before a test looks at them. The tester
 * then gathers the checks, and the closing summary is worked out from its counts and failed lines.
 */
#include "engine/unit_test_command.hpp"

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "self_test/book_self_tests.hpp"
#include "self_test/board_self_tests.hpp"
#include "self_test/tt_self_tests.hpp"
#include "self_test/unit_tester.hpp"
#include "self_test/usi_self_tests.hpp"
#include "self_test/misc_self_tests.hpp"

namespace engine {
namespace {

struct Setting {
  std::string_view name;
  std::string_view label;  // padded so that the values stand in one column
  int64_t value;
};

// Reads "<name> <number>" pairs up to the end of the words; other words are skipped. A name at the end
// keeps its value; a value that is no number gives 0 and ends the reading.
void read_settings(std::istream& words, std::array<Setting, 3>& settings) {
  std::string word;
  while (words >> word) {
    Setting* named = nullptr;
    for (Setting& s : settings)
      if (word == s.name) named = &s;
    if (named == nullptr) continue;
    // At the end of the words this returns before a number is read; otherwise the failed read
    // below would turn the default 6 of a trailing "auto_player_depth" into 0.
    if (!(words >> std::ws) || words.eof()) return;
    if (!(words >> named->value)) {
      // A number too large for int64_t also fails, but the stream then stores the nearest limit,
      // so 0 has to be written here.
      named->value = 0;
      return;
    }
  }
}

}  // namespace

void start_unit_tests(std::istream& words, UnitTester& tester, std::ostream& out) {
  out << "=== Start UnitTest ===" << std::endl;
  std::array<Setting, 3> settings{{{"random_player_loop", "random_player_loop : ", 0},
                                   {"auto_player_loop", "auto_player_loop   : ", 0},
                                   {"auto_player_depth", "auto_player_depth  : ", 6}}};
  read_settings(words, settings);
  for (const Setting& s : settings) {
    out << s.label << s.value << std::endl;
    // The bounds span all of int64_t, so no value read above lies outside them.
    tester.options().add(s.name, Option(s.value, std::numeric_limits<int64_t>::min(),
                                        std::numeric_limits<int64_t>::max()));
  }
}

void finish_unit_tests(const UnitTester& tester, std::ostream& out) {
  const size_t failed = tester.failed_lines().size();
  out << "=== Summary UnitTest ===" << std::endl;
  // Passed checks are found by subtraction, 4 checks with 2 failed lines giving 2 / 4, so a failed
  // check must leave exactly one line.
  out << "Summary : " << static_cast<size_t>(tester.check_count()) - failed << " / " << tester.check_count()
      << " passed." << std::endl;
  if (failed == 0) {
    out << "-> Passed all UnitTests." << std::endl;
  } else {
    out << "Error List : " << std::endl;
    for (const std::string& line : tester.failed_lines()) out << line << std::endl;
  }
  out << "=== Finish UnitTest === " << std::endl;
}

void unit_test_command(std::istream& words, IEngine& engine, std::ostream& out) {
  UnitTester tester(out);
  start_unit_tests(words, tester, out);

  book_unit_test(tester);
  bitboard_unit_test(tester);
  bitboard256_unit_test(tester);
  position_unit_test(tester);
  tt_unit_test(tester, engine.get_threads());
  usi_unit_test(tester);
  misc_unit_test(tester);

  finish_unit_tests(tester, out);
}

}  // namespace engine
