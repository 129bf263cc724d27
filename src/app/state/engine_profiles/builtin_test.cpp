/*
 * Checks the built-in engine's option values and path against made-up machines and temporary
 * folders, so the results depend neither on the host's hardware nor on an installed engine. The
 * option tests run tables of cases through the two option functions, and the path test calls the
 * resolver before and after the program's file exists. Log lines are checked along with the
 * values, since they are the only sign of a missing engine or an unknown resource folder.
 */
#include "src/app/state/engine_profiles/builtin.hpp"
#include "src/app/state/engine_profiles/builtin_profile_options.hpp"

#include <gtest/gtest.h>

#include <fstream>

#include "src/app/state/engine_profiles/testing.hpp"
#include "tavum_log/log.hpp"
#include "tavum_testing/temp_folder.hpp"

namespace tavum::app::state::engine_profiles {
namespace {
namespace builtin_test {

using testing::FixedMachine;
using testing::kGiB;
using testing::key;
using tavum::shogi::usi::OptionValue;

constexpr std::uint64_t kMiB = 1024ull * 1024;

TEST(BuiltinDefaultOptions, ThreadsAndHashFollowTheMachine) {
  struct Case {
    unsigned processors;
    std::uint64_t memory;
    std::int32_t threads;
    std::int32_t hash;
  };
  // The rows sit on the edges of both rules. 4 GiB is exactly the 256 MB minimum, and 16 MiB more
  // gives 257; 64 GiB just reaches 4096, while 128 GiB would give 8192 and is cut. Two processors
  // still give one thread, three give two.
  const Case cases[] = {
      {8, 16 * kGiB, 7, 1024},
      {1, 8 * kGiB, 1, 512},
      {2, 4 * kGiB, 1, 256},
      {3, 4 * kGiB + 16 * kMiB, 2, 257},
      {64, 2 * kGiB, 63, 256},
      {4, 64 * kGiB, 3, 4096},
      {4, 128 * kGiB, 3, 4096},
      // What the machine cannot tell: one processor, no memory.
      {1, 0, 1, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.processors) + " processors, " + std::to_string(c.memory) + " bytes");
    // A fresh capture for each row, so that the line expected below comes from this row's call.
    log::ScopedLogCapture logs;
    const OptionValues values = builtin_default_options(FixedMachine(c.processors, c.memory));
    EXPECT_EQ(values.at(key("Threads")), OptionValue::integer(c.threads));
    EXPECT_EQ(values.at(key("USI_Hash")), OptionValue::integer(c.hash));
    EXPECT_EQ(values.at(key("USI_OwnBook")), OptionValue::boolean(false));
    // Fails when a default is added without a check of its own here.
    EXPECT_EQ(values.size(), 3u);
    EXPECT_TRUE(logs.contains(log::Level::Info, fmt::format("builtin engine default options: Threads={}, USI_Hash={}MB",
                                                            c.threads, c.hash)));
  }
}

TEST(BuiltinProfileOptions, TheDefaultsWithALocalPipesMarginsAndABookOnlyWhereOneIsInstalled) {
  const tavum::testing::TempFolder folder;
  const std::filesystem::path engine = folder / kBuiltinEngineRelativePath;
  // Only the folder is made, not the program: the book check looks beside the engine's path and
  // never at the engine itself.
  std::filesystem::create_directories(engine.parent_path());
  struct Case {
    const char* name;
    std::optional<std::filesystem::path> engine_path;
    bool book_installed;
    std::optional<OptionValue> book_file;  // none: left to the engine
  };
  // The order matters: the rows share one folder and the last one puts a book there that stays, so
  // a row expecting "no_book" for this engine must come before it.
  const Case cases[] = {
      {"no engine path", std::nullopt, false, OptionValue::text("no_book")},
      {"no book beside the engine", engine, false, OptionValue::text("no_book")},
      {"a book beside the engine", engine, true, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.book_installed) {
      std::filesystem::create_directories(engine.parent_path() / "book");
      // An empty file will do, since only its existence is looked at.
      std::ofstream(engine.parent_path() / kBuiltinBookRelativePath) << "";
    }
    log::ScopedLogCapture logs;
    const OptionValues values = builtin_profile_options(FixedMachine(8, 16 * kGiB), c.engine_path);
    EXPECT_EQ(values.at(key("Threads")), OptionValue::integer(7));
    EXPECT_EQ(values.at(key("USI_Hash")), OptionValue::integer(1024));
    EXPECT_EQ(values.at(key("USI_OwnBook")), OptionValue::boolean(false));
    EXPECT_EQ(values.at(key("NetworkDelay")), OptionValue::integer(0));
    EXPECT_EQ(values.at(key("NetworkDelay2")), OptionValue::integer(kBuiltinNetworkDelay2Milliseconds));
    const auto book = values.find(key("BookFile"));
    // A missing key becomes nullopt, so one comparison covers both "no_book" and an option left
    // unset.
    EXPECT_EQ(book == values.end() ? std::nullopt : std::optional(book->second), c.book_file);
  }
}

TEST(ResolveBuiltinEnginePath, BelowTheResourceFolderFoundOrNot) {
  const tavum::testing::TempFolder scratch;
  const std::filesystem::path folder = scratch / "resources";
  {
    // This block has to run before the file is created below: it expects the same path as the
    // later one, but with a warning.
    log::ScopedLogCapture logs;
    EXPECT_EQ(resolve_builtin_engine_path(folder), folder / kBuiltinEngineRelativePath);
    EXPECT_TRUE(logs.contains(log::Level::Warn, "builtin engine not found at "));
  }
  std::filesystem::create_directories((folder / kBuiltinEngineRelativePath).parent_path());
  std::ofstream(folder / kBuiltinEngineRelativePath) << "";
  {
    log::ScopedLogCapture logs;
    EXPECT_EQ(resolve_builtin_engine_path(folder), folder / kBuiltinEngineRelativePath);
    EXPECT_TRUE(logs.records().empty());
  }
  {
    log::ScopedLogCapture logs;
    EXPECT_EQ(resolve_builtin_engine_path(std::nullopt), std::nullopt);
    EXPECT_TRUE(logs.contains(log::Level::Error, "failed to resolve builtin engine path: "));
  }
}

}  // namespace builtin_test
}  // namespace
}  // namespace tavum::app::state::engine_profiles
