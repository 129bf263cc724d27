/*
 * Drives the warning limiter with made-up times and reads the captured log, so no real minute has
 * to pass. It uses up the full warnings first, then steps across the ends of two summary
 * intervals.
 */
#include "src/engine_client/line_warnings.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tavum_log/log.hpp"

namespace tavum::shogi::usi {
namespace {
namespace line_warnings_test {

using namespace std::chrono_literals;

std::vector<std::string> warnings_of(const log::ScopedLogCapture& capture) {
  std::vector<std::string> lines;
  for (const log::Record& record : capture.records()) {
    if (record.level == log::Level::Warn) lines.push_back(record.message);
  }
  return lines;
}

TEST(LineWarnings, TheFirstLinesAreWarnedThenCountedOnceAMinute) {
  log::ScopedLogCapture capture;
  LineWarnings warnings;
  const async::TimePoint start{};
  for (std::uint64_t i = 0; i < LineWarnings::kWarnedInFull; ++i) EXPECT_TRUE(warnings.admit(start, "t")) << i;
  EXPECT_TRUE(warnings_of(capture).empty()) << "the caller warns for admitted lines";
  // Many lines within the minute: one note that they are counted, nothing more.
  for (int i = 0; i < 1000; ++i) EXPECT_FALSE(warnings.admit(start + 59s, "t"));
  EXPECT_EQ(warnings_of(capture),
            std::vector<std::string>{"the engine keeps writing lines it should not; the next are counted, not logged"});
  // The note came at 59 s, which makes the first summary due at 119 s; this is the last second
  // before it.
  EXPECT_FALSE(warnings.admit(start + 118s, "t"));
  EXPECT_EQ(warnings_of(capture).size(), 1u) << "a minute has not passed since the note";
  EXPECT_FALSE(warnings.admit(start + 119s, "t"));
  // 1000 lines at 59 s, one at 118 s and the one at 119 s that triggers the summary.
  EXPECT_EQ(warnings_of(capture).back(), "1002 more such lines from the engine in the last minute");
  EXPECT_FALSE(warnings.admit(start + 150s, "t"));
  EXPECT_FALSE(warnings.admit(start + 179s, "t"));
  // The count restarted at 119 s and the next summary is due 60 s later, at 179 s, so only the
  // lines at 150 s and 179 s are in it.
  EXPECT_EQ(warnings_of(capture).back(), "2 more such lines from the engine in the last minute");
  EXPECT_EQ(warnings_of(capture).size(), 3u);
}

}  // namespace line_warnings_test
}  // namespace
}  // namespace tavum::shogi::usi
