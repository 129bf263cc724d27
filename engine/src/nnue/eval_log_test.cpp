/*
 * Checks the evaluation log from the bytes of one record up to the evaluator's own calls. The
 * lower tests build records, periods and EvalLog objects directly; the upper ones set environment
 * variables and evaluate on new threads, because the log state is thread-local and settled once
 * per thread. Where records are read back, the log that wrote them has been closed first, since
 * buffered records are sure to be in the file only then.
 */
#include "nnue/eval_log.hpp"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "board_test_support.hpp"
#include "nnue/nnue_evaluate.hpp"
#include "nnue_test_support.hpp"

namespace engine {
namespace {
namespace eval_log_test {

using engine::testing::TempFolder;
using Record = std::array<unsigned char, EVAL_LOG_RECORD_BYTES>;

std::vector<Record> records_in(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A partial record fails the test here but does not stop it; the division below drops the
  // leftover bytes.
  EXPECT_EQ(bytes.size() % EVAL_LOG_RECORD_BYTES, 0u);
  std::vector<Record> records(bytes.size() / EVAL_LOG_RECORD_BYTES);
  std::memcpy(records.data(), bytes.data(), records.size() * EVAL_LOG_RECORD_BYTES);
  return records;
}

int32_t value_of(const Record& r) {
  // The bytes are joined as uint32_t, so that the top byte is not shifted into a sign bit; the
  // cast then restores negative values.
  return static_cast<int32_t>(uint32_t{r[8]} | uint32_t{r[9]} << 8 | uint32_t{r[10]} << 16 | uint32_t{r[11]} << 24);
}

// Runs `work` on a thread of its own, which reads the environment afresh and closes its log at its end.
template <typename Work>
void on_new_thread(Work work) {
  // The thread's thread-local log is destroyed before join returns, so the caller can read the
  // complete file.
  std::thread t(work);
  t.join();
}

class EvalLogEnvironment : public ::testing::Test {
 protected:
  // The environment belongs to the whole process, so without this a later test would inherit the
  // path and period, even after a failed assertion.
  void TearDown() override {
    unsetenv("EVAL_LOG_PATH");
    unsetenv("EVAL_LOG_SAMPLE");
  }
  TempFolder folder;
  // Initialised from folder, which must therefore stay declared above it.
  std::filesystem::path file = folder.path() / "eval.log";
};

TEST(EvalLogRecord, BytesOfOneRecord) {
  const EvalLogContext context{-100, 200, 7, 3, EvalLogKind::PvSearch};
  // -100 is 0xFFFFFF9C and -5 is 0xFFFFFFFB, lowest byte first; the last byte is PvSearch 1 plus 4
  // for cached.
  const Record expected{0x9C, 0xFF, 0xFF, 0xFF, 0xC8, 0x00, 0x00, 0x00, 0xFB, 0xFF, 0xFF, 0xFF, 0x07, 0x00, 3, 5};
  EXPECT_EQ(eval_log_record(context, -5, true), expected);
  const Record computed = eval_log_record({0, 0, -2, 255, EvalLogKind::PvQuiescence}, 31753, false);
  EXPECT_EQ(computed[12], 0xFE);
  EXPECT_EQ(computed[13], 0xFF);
  EXPECT_EQ(computed[14], 255);
  EXPECT_EQ(computed[15], 3);
  EXPECT_EQ(value_of(computed), 31753);
}

TEST(EvalLogRecord, SamplePeriodText) {
  struct PeriodCase {
    const char* text;
    uint32_t period;
  };
  const PeriodCase cases[] = {{nullptr, 1}, {"3", 3}, {"2", 2}, {"1", 1}, {"0", 1},
                              {"-4", 1},    {"abc", 1}, {"  12x", 12}, {"+7", 7}};
  for (const PeriodCase& c : cases) EXPECT_EQ(EvalLog::period_of(c.text), c.period) << (c.text ? c.text : "unset");
}

TEST_F(EvalLogEnvironment, EveryThirdEvaluationIsWrittenAndTheFileIsAppended) {
  {
    // Ten evaluations at period 3 write the values 3, 6 and 9; the end of the block flushes them
    // before the second log opens the same file.
    EvalLog log({file.string(), 3});
    ASSERT_TRUE(log.active());
    for (int i = 1; i <= 10; ++i) log.record({}, i, false);
  }
  {
    EvalLog log({file.string(), 1});
    log.record({}, 100, true);
  }
  const std::vector<Record> records = records_in(file);
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(value_of(records[0]), 3);
  EXPECT_EQ(value_of(records[1]), 6);
  EXPECT_EQ(value_of(records[2]), 9);
  EXPECT_EQ(value_of(records[3]), 100);
  // A default context has kind 0, so only the cached bit is left.
  EXPECT_EQ(records[3][15], 4);
}

TEST_F(EvalLogEnvironment, AFileThatCannotBeOpenedLogsNothing) {
  // Opening for append creates a missing file but not a missing folder, so this open fails.
  EvalLog log({(folder.path() / "missing" / "eval.log").string(), 1});
  EXPECT_FALSE(log.active());
  log.record({}, 1, false);
}

TEST_F(EvalLogEnvironment, TheStreamIsNotInheritedByChildPrograms) {
  EvalLog log({file.string(), 1});
  ASSERT_TRUE(log.active());
  bool found = false;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    // The error_code overload yields an empty path for a link that cannot be read, which differs
    // from file and is skipped instead of throwing.
    if (std::filesystem::read_symlink(entry.path(), ec) != file) continue;
    const int fd = std::stoi(entry.path().filename().string());
    EXPECT_TRUE(fcntl(fd, F_GETFD) & FD_CLOEXEC);
    EXPECT_TRUE(fcntl(fd, F_GETFL) & O_APPEND);
    found = true;
  }
  // Without this the test would pass even if no descriptor had matched and nothing had been
  // checked.
  EXPECT_TRUE(found);
}

TEST_F(EvalLogEnvironment, EachThreadReadsTheEnvironmentAtItsFirstEvaluation) {
  setenv("EVAL_LOG_PATH", file.c_str(), 1);
  setenv("EVAL_LOG_SAMPLE", "2", 1);
  on_new_thread([] {
    EXPECT_TRUE(eval_log_may_be_on());
    eval_log_context() = {-30, 40, 5, 2, EvalLogKind::NonPvQuiescence};
    // Period 2 writes the values 2 and 4, and only 4 is marked as cached; 5 is counted but not
    // written.
    for (int i = 1; i <= 5; ++i) log_eval_sample(i, i == 4);
    EXPECT_TRUE(eval_log_may_be_on());
  });
  // A thread that never set a context writes zeros for it.
  on_new_thread([] { log_eval_sample(77, false); log_eval_sample(78, false); });
  // The second thread's counter starts at zero again, so 77 is skipped and 78 becomes the third
  // record.
  std::vector<Record> records = records_in(file);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(value_of(records[0]), 2);
  EXPECT_EQ(records[0][15], 2);
  EXPECT_EQ(value_of(records[1]), 4);
  EXPECT_EQ(records[1][15], 2 | 4);
  EXPECT_EQ(records[1][14], 2);
  const Record zero_context = eval_log_record({}, 78, false);
  EXPECT_EQ(records[2], zero_context);

  // Without EVAL_LOG_PATH the sample period alone writes nothing, and from the first evaluation on the
  // thread's search need not set a context.
  unsetenv("EVAL_LOG_PATH");
  on_new_thread([] {
    // Unread still counts as possibly on; the first evaluation below turns it to Off.
    EXPECT_TRUE(eval_log_may_be_on());
    log_eval_sample(1, false);
    EXPECT_FALSE(eval_log_may_be_on());
    log_eval_sample(2, false);
  });
  EXPECT_EQ(records_in(file).size(), 3u);
}

TEST_F(EvalLogEnvironment, TheEvaluationEntryLogsComputedAndCachedValues) {
  const nnue_testing::TestEvaluator evaluator(nnue_testing::material_network());
  setenv("EVAL_LOG_PATH", file.c_str(), 1);
  on_new_thread([&evaluator] {
    core_testing::TestPosition t("4k4/9/4g4/9/4p4/9/9/9/4K4 b R 1");
    t.play("5i4i");
    eval_log_context() = {-1, 1, 3, 1, EvalLogKind::PvSearch};
    evaluator.evaluate(t.pos);
    evaluator.evaluate(t.pos);
  });
  const std::vector<Record> records = records_in(file);
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(value_of(records[0]), -(990 - 540 - 90));
  // No sample period is set, so both evaluations are written: the first is computed, 1, and the
  // second of the unchanged position comes from the cache, 1 | 4 = 5.
  EXPECT_EQ(records[0][15], 1);
  EXPECT_EQ(records[1][15], 5);
}

}  // namespace eval_log_test
}  // namespace
}  // namespace engine
