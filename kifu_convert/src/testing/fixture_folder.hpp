// The real record files that lie beside the repository (../shared/fixtures/records). A clone on its
// own has no such folder: there the tests that read it are skipped, naming the folder; in CI (the
// CI variable set), where the folder is always there, its absence fails them.
//
//   TEST(Corpus, EveryFileReads) {
//     TAVUM_FIXTURE_RECORDS_OR_SKIP(folder);
//     for (const auto& item : std::filesystem::directory_iterator(folder)) { ... }
//   }
#pragma once

#include <cstdlib>
#include <filesystem>

#include <gtest/gtest.h>

namespace kifu_convert::testing {

inline std::filesystem::path fixture_records_folder() {
  return std::filesystem::path(TAVUM_FIXTURES_DIR) / "records";
}

inline bool fixture_folder_required() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && *ci != '\0';
}

}  // namespace kifu_convert::testing

// Declares `folder` as the fixture folder, or ends the test: skipped where the folder may be absent,
// failed in CI.
#define TAVUM_FIXTURE_RECORDS_OR_SKIP(folder)                                                          \
  const std::filesystem::path folder = ::kifu_convert::testing::fixture_records_folder();              \
  if (!std::filesystem::is_directory(folder)) {                                                         \
    ASSERT_FALSE(::kifu_convert::testing::fixture_folder_required())                                    \
        << "missing fixture folder " << folder.string();                                                \
    GTEST_SKIP() << "missing fixture folder " << folder.string()                                       \
                 << " (the real record files beside the repository; CI always has them)";              \
  }
