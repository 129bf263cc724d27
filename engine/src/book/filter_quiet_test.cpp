// The quiet-position filter over files of 40-byte training records.
#include "book/filter_quiet.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "book_test_support.hpp"
#include "temp_folder.hpp"

namespace engine {
namespace {
namespace filter_quiet_test {

using testing::PositionLine;
using testing::TempFolder;

// A training record: the packed position of a "position" text and eight bytes of the given value.
std::string record(std::string_view position_text, char tail) {
  const PositionLine line(position_text);
  PackedSfen packed;
  // The bit count returned is checked so that a text that does not pack shows up here, under its
  // own name, and not as a puzzling result of the filter.
  EXPECT_EQ(line.pos.to_packed_sfen(packed), PACKED_SFEN_BITS) << position_text;
  std::string bytes(packed.data.begin(), packed.data.end());
  // The tail value marks a record, so a test can see that the bytes past the position were carried
  // over from the right record.
  return bytes + std::string(8, tail);
}

const std::string QUIET = record("startpos", 'q');
const std::string CAPTURE_RECORD = record("startpos moves 7g7f 3c3d", 'c');  // the bishops face each other
// Black's lance on 9i faces White's king on 9a up an empty file, and White is to move: the record
// is dropped by the check test, not by the capture test.
const std::string IN_CHECK_RECORD = record("sfen k8/9/9/9/9/9/9/9/L3K4 w - 1", 'k');  // no capture either
const std::string CORRUPT = std::string(40, '\xff');

struct Printed {
  std::string out, err;
};

// GoogleTest builds a new fixture object for each test, so no test sees the member folder of
// another.
class FilterQuiet : public ::testing::Test {
 protected:
  Printed run(const std::string& words) {
    std::istringstream in(words);
    std::ostringstream out, err;
    filter_quiet(in, out, err);
    return {out.str(), err.str()};
  }
  std::string file(std::string_view name) const { return folder.file(std::string(name)); }
  // The leading space lets the results be joined one after another, or to other options, to form
  // the words of a run with several pairs.
  std::string pair_args(std::string_view in, std::string_view out) {
    return " --in " + file(in) + " --out " + file(out);
  }

  TempFolder folder;
};

TEST_F(FilterQuiet, KeepsOnlyQuietPositionsWithTheirRecordsUnchanged) {
  // After 7g7f Black's bishop could take on 3c, but it is White's turn and White's bishop is still
  // shut in behind its pawn, so the last record is quiet. Two of five are kept, which is 0.4.
  folder.write("in.bin", QUIET + CAPTURE_RECORD + IN_CHECK_RECORD + CORRUPT + record("startpos moves 7g7f", 'z'));
  EXPECT_EQ(run(pair_args("in.bin", "out.bin")).out, "{\"total\":5,\"kept\":2,\"quiet_rate\":0.4}\n");
  EXPECT_EQ(folder.read("out.bin"), QUIET + record("startpos moves 7g7f", 'z'));
}

TEST_F(FilterQuiet, TheSummaryAndTheWarningsAtTheEndOfTheInputs) {
  struct Case {
    std::string name;
    std::vector<std::string> inputs;
    std::string args;  // beyond the pairs
    // A warning line is followed by the summary of the complete records before it; an error line
    // stands alone.
    std::string out;
  };
  const Case cases[] = {
      {"empty input", {""}, "", "{\"total\":0,\"kept\":0,\"quiet_rate\":0}\n"},
      {"one of three", {QUIET + CAPTURE_RECORD + CAPTURE_RECORD}, "", "{\"total\":3,\"kept\":1,\"quiet_rate\":0.333333}\n"},
      {"100 bytes: two records and a part", {QUIET + QUIET + QUIET.substr(0, 20)}, "",
       "{\"warning\":\"truncated input record\",\"pair\":0,\"record\":3}\n{\"total\":2,\"kept\":2,\"quiet_rate\":1}\n"},
      {"the first truncated pair is named", {QUIET + QUIET, QUIET + QUIET.substr(0, 1), QUIET + QUIET.substr(0, 39)}, "",
       "{\"warning\":\"truncated input record\",\"pair\":1,\"record\":2}\n{\"total\":1,\"kept\":1,\"quiet_rate\":1}\n"},
      {"pairs of 3 and 2 records", {QUIET + CAPTURE_RECORD + QUIET, QUIET + CAPTURE_RECORD}, "",
       "{\"warning\":\"eof/ok mismatch across pairs\",\"record\":3}\n{\"total\":2,\"kept\":1,\"quiet_rate\":0.5}\n"},
      {"differing pairs end the run", {QUIET + QUIET + CAPTURE_RECORD, QUIET + CAPTURE_RECORD + CAPTURE_RECORD}, "",
       "{\"error\":\"sfen mismatch at record\",\"record\":2,\"pair\":1}\n"},
      {"only the positions are compared", {QUIET, QUIET.substr(0, 32) + "12345678"}, "",
       "{\"total\":1,\"kept\":1,\"quiet_rate\":1}\n"},
      {"without the test pair 0 decides", {QUIET + CAPTURE_RECORD, CAPTURE_RECORD + QUIET}, " --check-pair false",
       "{\"total\":2,\"kept\":1,\"quiet_rate\":0.5}\n"},
      {"any other value clears the test", {QUIET + CAPTURE_RECORD, CAPTURE_RECORD + QUIET}, " --check-pair yes",
       "{\"total\":2,\"kept\":1,\"quiet_rate\":0.5}\n"},
      {"on sets it", {QUIET, CAPTURE_RECORD}, " --check-pair false --check-pair on",
       "{\"error\":\"sfen mismatch at record\",\"record\":1,\"pair\":1}\n"},
  };
  for (const Case& c : cases) {
    std::string args = c.args;
    for (size_t i = 0; i < c.inputs.size(); ++i) {
      const std::string n = std::to_string(i);
      folder.write("in" + n, c.inputs[i]);
      args += pair_args("in" + n, "out" + n);
    }
    const Printed r = run(args);
    EXPECT_EQ(r.out, c.out) << c.name;
    EXPECT_EQ(r.err, "") << c.name;
  }
  // The kept sets reach every output, each with its own bytes.
  folder.write("in0", QUIET + CAPTURE_RECORD);
  // With the records in opposite order and the comparison off, the first set is kept on pair 0's
  // quiet position, so out1 receives a capture record that would be dropped if it stood in pair 0.
  folder.write("in1", CAPTURE_RECORD + QUIET);
  (void)run(pair_args("in0", "out0") + pair_args("in1", "out1") + " --check-pair 0");
  EXPECT_EQ(folder.read("out0"), QUIET);
  EXPECT_EQ(folder.read("out1"), CAPTURE_RECORD);
}

TEST_F(FilterQuiet, ArgumentErrors) {
  folder.write("in.bin", QUIET);
  const std::string missing = file("missing.bin");
  // The folder "none" is not made by this test, and an output stream does not create folders, so
  // the open fails.
  const std::string no_folder = file("none/out.bin");
  struct Case {
    std::string args;
    std::string out;
    // Only an unknown token is reported twice: as plain text here and, with quotes and backslashes
    // escaped, as JSON in `out`.
    std::string err;
  };
  const Case cases[] = {
      {"", "{\"error\":\"in/out count mismatch\",\"n_in\":0,\"n_out\":0}\n", ""},
      {"--in a --in b --out c", "{\"error\":\"in/out count mismatch\",\"n_in\":2,\"n_out\":1}\n", ""},
      {"--in", "{\"error\":\"in/out count mismatch\",\"n_in\":1,\"n_out\":0}\n", ""},
      {"--In x", "{\"error\":\"unknown token\",\"token\":\"--In\"}\n", "filter_quiet: unknown token: --In\n"},
      {"--in a --out b a\"b\\c", "{\"error\":\"unknown token\",\"token\":\"a\\\"b\\\\c\"}\n",
       "filter_quiet: unknown token: a\"b\\c\n"},
      {"--in " + missing + " --out " + file("out.bin"), "{\"error\":\"cannot open in\",\"path\":\"" + missing + "\"}\n",
       ""},
      {"--in " + file("in.bin") + " --out " + no_folder,
       "{\"error\":\"cannot open out\",\"path\":\"" + no_folder + "\"}\n", ""},
  };
  for (const Case& c : cases) {
    const Printed r = run(c.args);
    EXPECT_EQ(r.out, c.out) << c.args;
    EXPECT_EQ(r.err, c.err) << c.args;
  }
  // Two inputs and one output open nothing.
  EXPECT_FALSE(std::filesystem::exists(file("c")));
  // The case with the missing input names this output: the input is opened first, so the output is
  // not created.
  EXPECT_FALSE(std::filesystem::exists(file("out.bin")));
}

TEST_F(FilterQuiet, AnOutputThatIsAnInputIsRefusedBeforeAnythingIsTruncated) {
  folder.write("a.bin", QUIET + CAPTURE_RECORD);
  folder.write("b.bin", QUIET + CAPTURE_RECORD);
  std::filesystem::create_symlink(file("b.bin"), file("link.bin"));
  // Three ways for an output to be an input: the same path in one pair, a link to the pair's
  // input, and the input of a later pair.
  for (const std::string& args : {pair_args("a.bin", "a.bin"), pair_args("a.bin", "x.bin") + pair_args("b.bin", "link.bin"),
                                  pair_args("a.bin", "b.bin") + pair_args("b.bin", "y.bin")}) {
    const Printed r = run(args);
    EXPECT_TRUE(r.out.starts_with("{\"error\":\"output is an input\",\"path\":")) << args << r.out;
    // In the second run x.bin is an acceptable output of the first pair; it must still not appear,
    // because the outputs are all compared before one is opened.
    EXPECT_FALSE(std::filesystem::exists(file("x.bin"))) << args;
  }
  EXPECT_EQ(folder.read("a.bin"), QUIET + CAPTURE_RECORD);
  EXPECT_EQ(folder.read("b.bin"), QUIET + CAPTURE_RECORD);
}

}  // namespace filter_quiet_test
}  // namespace
}  // namespace engine
