/*
 * Checks path joining and the string helpers against fixed results, in nested sections whose
 * pushes and pops must balance to keep the labels right.
 */
#include "self_test/misc_self_tests.hpp"

#include <string_view>
#include <vector>

#include "util/path.hpp"
#include "util/strings.hpp"

namespace engine {

void misc_unit_test(UnitTester& tester) {
  tester.push_section("Misc");
  tester.push_section("Path");
  tester.push_section("Combine");
  // In these five cases the second part counts as absolute and replaces the first, with nothing
  // joined.
  tester.test("Absolute Path Root1", Path::Combine("xxxx", "/dir") == "/dir");
  tester.test("Absolute Path Root2", Path::Combine("xxxx", "\\dir") == "\\dir");
  tester.test("Absolute Path Home", Path::Combine("xxxx", "~dir") == "~dir");
  tester.test("Absolute Path Drive Letter", Path::Combine("xxxx", "c:\\dir") == "c:\\dir");
  tester.test("Absolute Path UNC", Path::Combine("xxxx", "\\\\dir") == "\\\\dir");
  tester.test("Relative Path1", Path::Combine("xxxx", "yyy") == "xxxx/yyy");
  // A separator already ending the first part is kept, whichever slash it is; otherwise "/" is
  // inserted.
  tester.test("Relative Path2", Path::Combine("xxxx/", "yyy") == "xxxx/yyy");
  tester.test("Relative Path3", Path::Combine("xxxx\\", "yyy") == "xxxx\\yyy");
  tester.pop_section();
  tester.pop_section();

  tester.push_section("StringExtension");
  tester.test("to_string_with_zero", to_string_with_zero(123) == "000123");
  tester.test("to_string_with_zero", to_string_with_zero(1234) == "001234");
  tester.test("ToUpper", to_upper("False&True") == "FALSE&TRUE");
  const std::vector<std::string_view> expected = {"ABC", "DEF", "GHI"};
  // The separator is the whole three-character text, so no spaces remain in the parts.
  tester.test("Split", split("ABC ; DEF ; GHI", " ; ") == expected);
  tester.pop_section();
  tester.pop_section();
}

}  // namespace engine
