// The bug-report dump's heavy sections on a large state: the session summary and the record in KIF
// of a record of about 2,000 nodes with comments and analyses, and the tail of a 1 MiB log file.
// Goal: the three together well under 200 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "src/app/bug_report/generate.hpp"
#include "src/app/bug_report/log_tail.hpp"
#include "src/app/state/session/state.hpp"
#include "src/record/converter/testing/random_kifu.hpp"

namespace {

namespace fs = std::filesystem;
namespace session = tavum::app::state::session;
namespace bug_report = tavum::app::bug_report;
using tavum::app::state::workspace::LegalWorkspace;
using tavum::shogi::kifu::Kifu;

Kifu large_record() {
  return tavum::shogi::converter::testing::random_kifu(
      7, {.main_length = 200, .branches = 170, .branch_length = 20, .visible_only = false});
}

session::SessionState state_over(Kifu kifu) {
  auto [notifier, signals] = tavum::async::unbounded_channel<session::SessionUpdate>();
  return session::SessionState(session::SessionSettings{},
                               session::KifuEditSession(LegalWorkspace::create(std::move(kifu), false)),
                               notifier);
}

// A log folder holding one file of a little over 1 MiB of ordinary log lines.
fs::path log_folder() {
  std::string pattern = (fs::temp_directory_path() / "bug_report_bench_XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) return {};
  std::ofstream out(fs::path(pattern) / "Tavum.log", std::ios::binary);
  std::size_t written = 0;
  for (std::size_t i = 0; written < bug_report::kLogTailBytes + 4096; ++i) {
    const std::string line =
        "[2026-12-01][09:05:07][tavum_lib::app::state][INFO] AppState: opened "
        "/home/someone/棋譜/" +
        std::to_string(i) + ".kif\n";
    out << line;
    written += line.size();
  }
  return pattern;
}

void BM_BugReportSectionsOfALargeState(benchmark::State& state) {
  const auto sessions = state_over(large_record());
  const fs::path folder = log_folder();
  const bug_report::Replacements pairs = bug_report::home_path_replacements(fs::path("/home/someone"));
  std::size_t bytes = 0;
  for (auto _ : state) {
    std::string dump;
    bug_report::write_session_section(dump, sessions, pairs);
    bug_report::write_record_section(dump, sessions.current_kifu()->kifu, pairs);
    bug_report::write_log_section(dump, folder, pairs);
    bytes = dump.size();
    benchmark::DoNotOptimize(dump.data());
  }
  state.counters["nodes"] = static_cast<double>(sessions.current_kifu()->kifu.nodes().size());
  state.counters["bytes"] = static_cast<double>(bytes);
  fs::remove_all(folder);
}
BENCHMARK(BM_BugReportSectionsOfALargeState)->Unit(benchmark::kMillisecond);

}  // namespace
