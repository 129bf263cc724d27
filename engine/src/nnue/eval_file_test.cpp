/*
 * Checks network loading at two levels. The first tests call load_network, eval_file_path and
 * EvalFileLoader directly on files written to temporary folders and compare the report's lines and
 * code exactly. The later ones run the engine program on a script of commands and compare its
 * whole output, apart from keep-alive lines. Both levels share the table from load_cases, so a new
 * failing row is also run through the program, where its failure line is expected twice and the
 * exit code must be 1.
 */
#include "nnue/eval_file.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>

#include "engine_process.hpp"
#include "nnue/murmur_hash.hpp"
#include "nnue_test_support.hpp"

namespace engine {
namespace {
namespace eval_file_test {

using namespace nnue_testing;
using nngen::Corruption;

// With these settings a successful load is expected to end as PrivateCopy, which is why the direct
// tests look for FALLBACK as the storage line.
const SharingSettings PRIVATE{false, ""};

// A test folder as the program's folder: its path with the final '/'.
std::string program_folder_of(const TempFolder& folder) {
  // The slash is needed because eval_file_path joins the two parts without adding one.
  return folder.path().string() + "/";
}
// The ending, " [ok]" or " [not found]", is added by each test. The line shows the "EvalDir" value
// and not the full path, so it is the same for every temporary folder.
const std::string LOADING = "info string loading eval file (wide) : eval/nn.bin";
const std::string FALLBACK = "info string NNUE shared memory: fallback to local memory";
const std::string FEATURES_FAILED = "info string NNUE feature params read failed: FileReadError";
const std::string LAYERS_FAILED = "info string NNUE network params read failed at stack 0: FileReadError";
const std::string HASH_WARNING = "info string Warning : nn.bin hash mismatch.";

std::string failed(std::string_view code) {
  return "Error! : failed to read nn.bin : " + std::string(code);
}

// The argument is the tag as the refusal line repeats it, such as "L1QB=64/i8 (untagged)" for a
// description that carries none.
std::string tag_refused(std::string_view file_tag) {
  return "info string Error : NNUE quantisation tag mismatch: file " + std::string(file_tag) +
         " build L1QB=128/i8 (refusing to load)";
}

struct LoadCase {
  std::string name;
  Corruption corruption;
  // Without a value the header hash row expects nngen::default_description() as the file's text.
  std::optional<std::string> description;
  std::vector<std::string> lines;  // after the loading line
  ResultCode code;
};

// Holds no "L1QB=" of its own, so used alone as a description it stands for an untagged file.
const std::string ARCH = nnue::architecture_text();

// In the failing rows the last line is the failed() line; in the others it is FALLBACK. Wrong
// hashes only warn and the network is still installed, while a wrong version or tag refuses the
// file. The numbers in the lines are decimal: 2062757654 is FILE_VERSION, 0x7AF32F16, and the file
// holds one more.
std::vector<LoadCase> load_cases() {
  // The tag rows fix where a tag ends: at a semicolon or at the end of the text, but not at a
  // blank. So "L1QB=128/i8;and more" is accepted, while "L1QB=128/i8 and more" is taken whole as a
  // tag and refused. A description ending in "L1QB" lacks the '=' of the prefix and counts as
  // untagged.
  return {
      {"well formed", Corruption::None, {}, {FALLBACK}, ResultCode::Success},
      {"empty file", Corruption::Empty, {}, {failed("FileReadError")}, ResultCode::FileReadError},
      {"fewer than 12 bytes", Corruption::ShortHeader, {}, {failed("FileReadError")}, ResultCode::FileReadError},
      {"version", Corruption::BadVersion, {},
       {"info string NNUE header version mismatch: expected 2062757654 got 2062757655", failed("FileMissMatch")},
       ResultCode::FileMissMatch},
      {"description length beyond the file", Corruption::HugeDescriptionLength, {}, {failed("FileReadError")},
       ResultCode::FileReadError},
      {"description shorter than its length", Corruption::ShortDescription, {}, {failed("FileReadError")},
       ResultCode::FileReadError},
      {"untagged", Corruption::None, ARCH,
       {tag_refused("L1QB=64/i8 (untagged)"), failed("FileMissMatch")}, ResultCode::FileMissMatch},
      {"tag of the older quantisation", Corruption::None, ARCH + ";L1QB=64/i8",
       {tag_refused("L1QB=64/i8"), failed("FileMissMatch")}, ResultCode::FileMissMatch},
      {"tag followed by a blank", Corruption::None, "L1QB=128/i8 and more",
       {tag_refused("L1QB=128/i8 and more"), failed("FileMissMatch")}, ResultCode::FileMissMatch},
      {"tag followed by a semicolon", Corruption::None, "L1QB=128/i8;and more", {FALLBACK}, ResultCode::Success},
      {"tag prefix cut by the end", Corruption::None, ARCH + ";L1QB", {tag_refused("L1QB=64/i8 (untagged)"),
       failed("FileMissMatch")}, ResultCode::FileMissMatch},
      {"no feature hash", Corruption::NoFeatureHash, {}, {FEATURES_FAILED, failed("FileReadError")},
       ResultCode::FileReadError},
      {"feature weights cut short", Corruption::ShortFeatures, {}, {FEATURES_FAILED, failed("FileReadError")},
       ResultCode::FileReadError},
      {"no layers hash", Corruption::NoLayersHash, {}, {LAYERS_FAILED, failed("FileReadError")},
       ResultCode::FileReadError},
      {"layers cut short", Corruption::ShortLayers, {}, {LAYERS_FAILED, failed("FileReadError")},
       ResultCode::FileReadError},
      {"a byte after the output weights", Corruption::ExtraByte, {}, {failed("FileCloseError")},
       ResultCode::FileCloseError},
      {"header hash", Corruption::BadHeaderHash, {},
       {"info string Warning: NNUE hash mismatch: expected 1046127154 got 1046127155 arch_in_file=" +
            nngen::default_description() + " arch_expected=" + ARCH,
        FALLBACK},
       ResultCode::Success},
      {"feature hash", Corruption::BadFeatureHash, {}, {HASH_WARNING, FALLBACK}, ResultCode::Success},
      {"layers hash", Corruption::BadLayersHash, {}, {HASH_WARNING, FALLBACK}, ResultCode::Success},
  };
}

TEST(EvalFile, EachConditionGivesItsLinesAndCode) {
  for (const LoadCase& c : load_cases()) {
    SCOPED_TRACE(c.name);
    TempFolder program;
    write_network(program.path() / "eval", corrupted(c.corruption, c.description));
    // New for each row, so Kind::None after a failure shows that this load installed nothing.
    NetworkStorage storage;
    const EvalLoadReport report = load_network("eval", program_folder_of(program), storage, PRIVATE);
    // Failing rows expect "[ok]" too, because their files can be opened and read; what is wrong
    // lies in the content.
    std::vector<std::string> expected{LOADING + " [ok]"};
    expected.insert(expected.end(), c.lines.begin(), c.lines.end());
    EXPECT_EQ(report.lines, expected);
    EXPECT_EQ(report.code, c.code);
    EXPECT_EQ(storage.kind(), c.code == ResultCode::Success ? NetworkStorage::Kind::PrivateCopy
                                                            : NetworkStorage::Kind::None);
  }
}

TEST(EvalFile, MissingOrUnreadableFile) {
  TempFolder program;
  NetworkStorage storage;
  const std::vector<std::string> not_found{LOADING + " [not found]", failed("FileNotFound")};
  // Nothing has been written yet, so even the "eval" folder is missing.
  EXPECT_EQ(load_network("eval", program_folder_of(program), storage, PRIVATE).lines, not_found);
  // A folder where the file should be is not a file that can be read.
  std::filesystem::create_directories(program.path() / "eval" / "nn.bin");
  // Opening a folder read-only succeeds on Linux, so it is the regular-file check in
  // FileByteSource::open that turns this one down.
  const EvalLoadReport report = load_network("eval", program_folder_of(program), storage, PRIVATE);
  EXPECT_EQ(report.lines, not_found);
  EXPECT_EQ(report.code, ResultCode::FileNotFound);
}

TEST(EvalFile, BuiltInChoiceHasNoNetwork) {
  NetworkStorage storage;
  // The single built-in byte is less than the 12-byte header, hence FileReadError. The program
  // folder plays no part in this branch, so it need not exist.
  const EvalLoadReport report = load_network("<internal>", "/nowhere/", storage, PRIVATE);
  EXPECT_EQ(report.lines, (std::vector<std::string>{"info string loading eval file : <internal>",
                                                    failed("FileReadError")}));
  EXPECT_EQ(report.code, ResultCode::FileReadError);
}

TEST(EvalFile, DescriptionTextCannotBreakTheLine) {
  TempFolder program;
  // The wrong header hash is what makes the loader repeat the description in a line. The tag at
  // the end of the text keeps the file acceptable, so the load goes on to succeed.
  write_network(program.path() / "eval",
                corrupted(Corruption::BadHeaderHash, "x\nreadyok\r\nL1QB=128/i8"));
  NetworkStorage storage;
  const EvalLoadReport report = load_network("eval", program_folder_of(program), storage, PRIVATE);
  ASSERT_EQ(report.code, ResultCode::Success);
  // The loading line, the hash warning and the storage line; an unfiltered line break would not
  // change this count, so the warning itself is searched next.
  ASSERT_EQ(report.lines.size(), 3u);
  EXPECT_EQ(report.lines[1].find_first_of("\r\n"), std::string::npos);
  // Each line-break character becomes one blank: "\n" after the x gives one, "\r\n" after readyok
  // gives two.
  EXPECT_NE(report.lines[1].find("arch_in_file=x readyok  L1QB=128/i8 arch_expected="), std::string::npos);
}

TEST(EvalFile, PathOfTheFile) {
  struct PathCase {
    std::string_view eval_dir, expected;
  };
  // The pairs cover the joins: "eval" and "eval/" name the same file, an empty value adds no
  // second slash, and "/" alone is an absolute folder that already ends in one.
  const PathCase cases[] = {
      {"eval", "/opt/tavum/eval/nn.bin"},  {"eval/", "/opt/tavum/eval/nn.bin"},
      {"nets/a", "/opt/tavum/nets/a/nn.bin"}, {"", "/opt/tavum/nn.bin"},
      {"/srv/nets", "/srv/nets/nn.bin"},   {"/", "/nn.bin"},
  };
  for (const PathCase& c : cases) EXPECT_EQ(eval_file_path("/opt/tavum/", c.eval_dir), c.expected) << c.eval_dir;
}

TEST(EvalFile, AbsoluteAndEmptyFoldersLoad) {
  TempFolder program;
  TempFolder elsewhere;
  write_network(elsewhere.path(), {});
  // This network lies directly in the program's folder, with no "eval" folder beside it; the last
  // check depends on that.
  write_network(program.path(), probe({output_bias(16)}));
  NetworkStorage storage;
  // The temporary path starts with '/', so the program folder is left out and the network in
  // "elsewhere" is read.
  EXPECT_EQ(load_network(elsewhere.path().string(), program_folder_of(program), storage, PRIVATE).code, ResultCode::Success);
  // A second load into storage that already holds a network must succeed as well.
  const EvalLoadReport beside = load_network("", program_folder_of(program), storage, PRIVATE);
  EXPECT_EQ(beside.code, ResultCode::Success);
  EXPECT_EQ(beside.lines.front(), "info string loading eval file (wide) : nn.bin [ok]");
  // The relative folder is the program's, never the working directory's.
  EXPECT_EQ(load_network("eval", program_folder_of(program), storage, PRIVATE).code, ResultCode::FileNotFound);
}

TEST(EvalFile, LoadedFlagAndTheEvalDirHandler) {
  TempFolder program;
  write_network(program.path() / "eval", {});
  NetworkStorage storage;
  EvalFileLoader loader;
  EXPECT_FALSE(loader.loaded());
  EXPECT_EQ(loader.last_eval_dir(), "None");
  // Two lines, the loading line and the storage line, show that the file was really read, since a
  // skipped load returns none.
  EXPECT_EQ(loader.load("eval", program_folder_of(program), storage, PRIVATE).lines.size(), 2u);
  EXPECT_TRUE(loader.loaded());
  // Loaded: the next load prints nothing.
  const EvalLoadReport again = loader.load("eval", program_folder_of(program), storage, PRIVATE);
  EXPECT_TRUE(again.lines.empty());
  EXPECT_EQ(again.code, ResultCode::Success);
  // The first change clears the flag even for the folder in use; the same value again does not.
  loader.on_eval_dir_changed("eval");
  EXPECT_FALSE(loader.loaded());
  // Two lines again: once the flag is cleared, the same folder is read afresh.
  EXPECT_EQ(loader.load("eval", program_folder_of(program), storage, PRIVATE).lines.size(), 2u);
  loader.on_eval_dir_changed("eval");
  // The stored value is "eval" by now, so the handler returned early and the flag survived.
  EXPECT_TRUE(loader.loaded());
  loader.on_eval_dir_changed("other");
  EXPECT_FALSE(loader.loaded());
  // A failed load leaves the flag clear and the installed network in place.
  const std::byte* installed = storage.image().bytes();
  EXPECT_EQ(loader.load("other", program_folder_of(program), storage, PRIVATE).code, ResultCode::FileNotFound);
  EXPECT_FALSE(loader.loaded());
  // The file was not found, so install() was never reached and the image address is unchanged.
  EXPECT_EQ(storage.image().bytes(), installed);
}

TEST(EvalFileDeathTest, FailedLoadEndsTheProcessWithCode1) {
  TempFolder missing;
  EvalFileLoader loader;
  NetworkStorage storage;
  // The statement runs in a child process, because load_eval_file does not return on failure. The
  // path is absolute and its folder empty, so the test does not depend on where the test program
  // lies. The empty pattern accepts whatever goes to standard error.
  EXPECT_EXIT(load_eval_file(missing.path().string(), loader, storage), ::testing::ExitedWithCode(1), "");
}

// ---------------------------------------------------------------------------------------------------
// The program: "isready" loads the folder's network, a failed load ends it.

using engine::testing::EngineFolder;
using engine::testing::EngineRun;
using engine::testing::RunOptions;
using engine::testing::without_keep_alive;

// The program tests compare output as one string, so each line carries its newline here.
const std::string LOADED = LOADING + " [ok]\n" + FALLBACK + "\n";
// Every "isready" then clears the transposition table (the default 1024 MB with the default 4 threads).
const std::string CLEARED =
    "info string USI_Hash : Start clearing with 4 threads , size =  1024[MB]\n"
    "info string USI_Hash : Finish clearing.\n";

// Three things show in one run: the evaluation is 0 until a network is loaded, the second
// "isready" loads nothing, and the sign follows the side to move.
TEST(EvalFileProgram, IsreadyLoadsTheNetworkOnceAndTheEvaluationFollowsIt) {
  const EngineFolder folder;
  const EngineRun run = folder.run(
      "position sfen 4k4/9/4g4/9/4p4/9/9/9/4K4 b R 1\neval\n"  // before the network: 0
      "isready\nisready\neval\n"                             // isready keeps the position set before it
      "position sfen 4k4/9/4g4/9/4p4/9/9/9/4K4 b R 1\neval\ne\n"
      "position sfen 4k4/9/4g4/9/4p4/9/9/9/4K4 w R 1\ne\nquit\n");
  EXPECT_EQ(run.exit_code, 0);
  // After the second "readyok" come four evaluations: the position kept from before, the same one
  // set again and asked for with "eval" and "e", then the one with White to move, where 360 turns
  // into -360. The missing book is reported by the first "isready" only.
  EXPECT_EQ(without_keep_alive(run.out),
            "eval = 0\n" + LOADED + CLEARED + folder.missing_book() + "readyok\n" + CLEARED +
                "readyok\neval = 360\neval = 360\neval = 360\neval = -360\n");
}

TEST(EvalFileProgram, EvalDirChoosesTheFolderAndAChangeLoadsAgain) {
  const EngineFolder folder;
  TempFolder elsewhere;
  // An output bias of 16 * 77 = 1232 is expected to evaluate to 77, a value that tells this
  // network from the one in the engine's own folder.
  write_network(elsewhere.path(), probe({output_bias(16 * 77)}));
  const std::string dir = elsewhere.path().string();
  // The folder is set twice. The first time clears the loaded flag, so the next "isready" loads;
  // the second time the value is unchanged, so the last "isready" only clears the table.
  const EngineRun run = folder.run("isready\nsetoption name EvalDir value " + dir +
                                   "\nisready\neval\nsetoption name EvalDir value " + dir +
                                   "\nisready\nquit\n");
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(without_keep_alive(run.out), LOADED + CLEARED + folder.missing_book() + "readyok\n" + "info string loading eval file (wide) : " +
                                             dir + "/nn.bin [ok]\n" + FALLBACK + "\n" + CLEARED +
                                             "readyok\neval = 77\n" + CLEARED + "readyok\n");
}

struct FailingRun {
  std::string name;
  std::string setup;  // "missing", "internal" or a corruption written as eval/nn.bin
  // This field and the description matter only when setup is "file".
  Corruption corruption = Corruption::None;
  std::optional<std::string> description;
  // The report's lines, each with a newline, the failure line once; the extra "info string" copy
  // is added when the output is compared.
  std::string expected;
};

// Each failure of the loader, in the program: its lines, no "readyok", exit code 1 after the pause.
TEST(EvalFileProgram, AFailedLoadPrintsItsLinesAndEndsWithCode1WithoutReadyok) {
  std::vector<FailingRun> rows;
  rows.push_back({"missing", "missing", Corruption::None, {}, LOADING + " [not found]\n" + failed("FileNotFound") + "\n"});
  rows.push_back({"internal", "internal", Corruption::None, {},
                  "info string loading eval file : <internal>\n" + failed("FileReadError") + "\n"});
  for (const LoadCase& c : load_cases()) {
    // Rows that load would not end the process, so they have no place here.
    if (c.code == ResultCode::Success) continue;
    std::string expected = LOADING + " [ok]\n";
    for (const std::string& line : c.lines) expected += line + "\n";
    rows.push_back({c.name, "file", c.corruption, c.description, expected});
  }
  // Held by pointer so that a folder keeps its address while the vector grows; the running tasks
  // refer to it. Declared before the futures, it is also destroyed after them, and a future from
  // std::async waits for its task when destroyed.
  std::vector<std::unique_ptr<EngineFolder>> folders;
  std::vector<std::future<std::pair<EngineRun, double>>> runs;
  for (const FailingRun& row : rows) {
    folders.push_back(std::make_unique<EngineFolder>());
    const EngineFolder& folder = *folders.back();
    std::string input = "isready\nquit\n";
    if (row.setup == "missing") std::filesystem::remove(folder.path() / "eval" / "nn.bin");
    // The option has to come before "isready", which is the command that loads.
    if (row.setup == "internal") input = "setoption name EvalDir value <internal>\n" + input;
    if (row.setup == "file") {
      std::filesystem::remove(folder.path() / "eval" / "nn.bin");
      write_network(folder.path() / "eval", corrupted(row.corruption, row.description));
    }
    // All at once: each run pauses 3 s before it ends.
    runs.push_back(std::async(std::launch::async, [&folder, input] {
      const auto start = std::chrono::steady_clock::now();
      EngineRun run = folder.run(input);
      return std::pair{run, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count()};
    }));
  }
  // The failure line, the last, comes first as an "info string" line that a GUI shows.
  const auto shown_first = [](const std::string& lines) {
    // The search starts before the final newline to find where the last line begins. For "a\nb\n"
    // it finds index 1, so the last line starts at 2 and the result is "a\ninfo string b\nb\n".
    // With a single line rfind gives npos, and adding 1 wraps to 0, the start of the text.
    const size_t last = lines.rfind('\n', lines.size() - 2) + 1;
    return lines.substr(0, last) + "info string " + lines.substr(last) + lines.substr(last);
  };
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto [run, seconds] = runs[i].get();
    EXPECT_EQ(without_keep_alive(run.out), shown_first(rows[i].expected)) << rows[i].name;
    EXPECT_EQ(run.exit_code, 1) << rows[i].name;
    // The bound lies below the 3 s pause to leave some room in the timing.
    EXPECT_GE(seconds, 2.5) << rows[i].name << ": the failure line is followed by a pause";
  }
}

TEST(EvalFileProgram, TwoProcessesShareOneSectionAndTheLastRemovesIt) {
  const EngineFolder folder;
  RunOptions shared;
  shared.shared_network = true;
  const std::string input = "isready\neval\nquit\n";
  // Both runs start without waiting for each other, and each must report shared memory; a fallback
  // in either one fails the comparison.
  auto first = std::async(std::launch::async, [&] { return folder.run(input, shared); });
  auto second = std::async(std::launch::async, [&] { return folder.run(input, shared); });
  const std::string expected =
      LOADING + " [ok]\ninfo string NNUE shared memory: using shared memory\n" + CLEARED + folder.missing_book() + "readyok\neval = 0\n";
  // get() waits for its run to end, so the search of /dev/shm below starts only after both
  // processes are gone.
  EXPECT_EQ(without_keep_alive(first.get().out), expected);
  EXPECT_EQ(without_keep_alive(second.get().out), expected);
  // Both have ended: no section of this program is left behind.
  const std::string program = folder.program().string();
  // Section names are recognised by the hash of the program's path between two '$' signs, so
  // sections belonging to programs at other paths do not fail the test.
  const std::string path_hash =
      std::to_string(murmur_hash64a_signed_tail(std::as_bytes(std::span(program.data(), program.size()))));
  for (const auto& entry : std::filesystem::directory_iterator("/dev/shm"))
    EXPECT_EQ(entry.path().filename().string().find("$" + path_hash + "$"), std::string::npos) << entry.path();
}

}  // namespace eval_file_test
}  // namespace
}  // namespace engine
