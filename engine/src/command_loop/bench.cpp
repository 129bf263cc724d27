// The "bench" and "speedtest" commands: fixed lists of searches whose node counts and times measure the
// engine, reported on standard error.
#include <atomic>
#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>

#include "memory/large_pages.hpp"
#include "misc/build_info.hpp"
#include "command_loop/front_end.hpp"
#include "util/process.hpp"

namespace engine {
namespace {

// Measures the engine by running lists of searches one after another and adding up their nodes and
// times. Bench turns its parameter words into a list of command texts and then carries them out
// itself; speedtest builds such a list from its games, shares the requested time out among the
// positions, runs a short warmup and then the measured pass. In both, an engine callback puts the
// node count into a local atomic, which is read once the search has finished. Because the
// callbacks work on that local, each command puts the normal ones back before it returns.
int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Uses the same steady clock as now_ms, so changes to the system time do not distort a measured
// search.
uint64_t now_ns() {
  return static_cast<uint64_t>(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch()).count());
}

// A text shorter than the prefix compares as different, so no length check is needed.
bool starts_with(const std::string& text, std::string_view prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// The next word, or `fallback` when there is none.
std::string word_or(std::istream& words, const char* fallback) {
  // Once the stream has run out, later calls return their fallbacks too. Parameters can therefore
  // be left off only from the end.
  std::string word;
  if (!(words >> word)) return fallback;
  return word;
}

std::vector<std::string> bench_file_lines(const std::string& name) {
  std::ifstream file(name);
  if (!file) {
    std::cerr << "Unable to open file " << name << std::endl;
    // A source word other than "default" and "current" is taken as a file name, so a mistyped one
    // ends up here.
    exit_now(1);
  }
  std::vector<std::string> lines;
  for (std::string line; std::getline(file, line);) {
    // The carriage return goes first, so that a blank line of a CRLF file is empty by the time of
    // the next test.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) lines.push_back(line);
  }
  return lines;
}

}  // namespace

// The entries have no "sfen" word in front; the code that builds the commands adds "position sfen
// ".
const std::vector<std::string> bench_positions = {
    "lnsgkgsnl/1r7/p1ppp1bpp/1p3pp2/7P1/2P6/PP1PPPP1P/1B3S1R1/LNSGKG1NL b - 9",
    "l4S2l/4g1gs1/5p1p1/pr2N1pkp/4Gn3/PP3PPPP/2GPP4/1K7/L3r+s2L w BS2N5Pb 1",
    "6n1l/2+S1k4/2lp4p/1np1B2b1/3PP4/1N1S3rP/1P2+pPP+p1/1p1G5/3KG2r1 b GSN2L4Pgs2p 1",
    "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
};

// Each inner list is one game, and a position's place in it decides its share of the time in
// speedtest.
const std::vector<std::vector<std::string>> speedtest_games = {bench_positions};

// The options and the new game come first, then a position and a search command for each entry.
// Kind "movetime" with limit "15000" gives "go movetime 15000"; kind "eval" ignores the limit.
std::vector<std::string> build_bench_commands(const std::string& current_sfen, const std::string& hash,
                                              const std::string& threads, const std::string& limit,
                                              const std::string& source, const std::string& kind) {
  std::vector<std::string> commands = {"setoption name Threads value " + threads,
                                       "setoption name USI_Hash value " + hash, "ucinewgame"};
  const std::string search = kind == "eval" ? "eval" : "go " + kind + " " + limit;
  std::vector<std::string> positions;
  if (source == "default")
    positions = bench_positions;
  else if (source == "current")
    positions = {current_sfen};
  else
    positions = bench_file_lines(source);
  for (const std::string& text : positions) {
    // A line with an option is passed on as it stands and gets no search of its own, so a file can
    // change settings between its positions.
    if (text.find("setoption") != std::string::npos) {
      commands.push_back(text);
      continue;
    }
    commands.push_back("position sfen " + text);
    commands.push_back(search);
  }
  return commands;
}

void UsiFrontEnd::bench(std::istream& words) {
  std::atomic<uint64_t> captured = 0;
  engine.set_on_full_info(node_recorder_with_output(captured));
  // Taken before the engine is made ready, which may set up a position of its own.
  const std::string current_sfen = engine.sfen();
  isready();

  const std::string hash = word_or(words, "1024");
  const std::string thread_count = word_or(words, "1");
  const std::string limit = word_or(words, "15000");
  const std::string source = word_or(words, "default");
  const std::string kind = word_or(words, "movetime");
  const std::vector<std::string> commands = build_bench_commands(current_sfen, hash, thread_count, limit, source, kind);

  // Counted in advance for the "1/4" style of progress. An eval command is the bare word, which is
  // why its prefix has no space.
  uint64_t searches = 0;
  for (const std::string& command : commands)
    if (starts_with(command, "go ") || starts_with(command, "eval")) ++searches;

  int64_t start = now_ms();
  uint64_t position_number = 1;
  uint64_t total_nodes = 0;
  for (const std::string& command : commands) {
    std::istringstream line(command);
    std::string word;
    line >> word;
    if (word == "go" || word == "eval") {
      std::cerr << "\nPosition: " << position_number++ << "/" << searches << " (" << engine.sfen() << ")" << std::endl;
      if (word == "eval") {
        engine.trace_eval();
        continue;
      }
      const SearchLimits limits = parse_limits(engine.get_options(), line);
      uint64_t nodes = 0;
      // perft hands its count back directly, while a search reports through the callback and is
      // complete only after the wait.
      if (limits.perft != 0) {
        nodes = perft(limits);
      } else {
        engine.go(limits);
        engine.wait_for_search_finished();
        nodes = captured.load();
      }
      // Cleared after it has been read, so a following search that reports nothing adds 0 and not
      // the old count again.
      captured = 0;
      total_nodes += nodes;
    } else if (word == "setoption") {
      engine.wait_for_search_finished();
      // The command word is already consumed, so the option parser receives the text from "name"
      // on.
      engine.get_options().setoption(line);
    } else if (word == "position") {
      position(line);
    } else if (word == "ucinewgame") {
      engine.reset_for_new_game();
      // The clock starts again here, which leaves the option changes and the reset out of the
      // measured time.
      start = now_ms();
    }
  }

  // The added millisecond keeps the division below from dividing by zero. With 3000000 nodes and
  // 1500 ms the report says 2000000 nodes per second.
  const int64_t elapsed = now_ms() - start + 1;
  std::cerr << "\n==========================="
            << "\nTotal time (ms) : " << elapsed << "\nNodes searched  : " << total_nodes
            << "\nNodes/second    : " << total_nodes * 1000 / static_cast<uint64_t>(elapsed) << std::endl;
  // The recorder refers to a counter that goes away with this call, so it must be replaced first.
  engine.set_on_full_info(full_info_printer());
}

void UsiFrontEnd::speedtest(std::istream& words) {
  std::atomic<uint64_t> recorded = 0;
  engine.set_on_full_info(node_recorder(recorded));
  // The other outputs are silenced so that search lines do not mix with the report; the last
  // statement restores them.
  engine.set_on_current_move(silent_current_move());
  engine.set_on_short_info(silent_short_info());
  engine.set_on_bestmove(silent_bestmove());
  engine.set_on_info_text(silent_info_string());
  isready();

  uint64_t thread_count = logical_processor_count();
  uint64_t hash = 0;
  int32_t duration = 150;
  std::string user_invocation;
  if (words >> thread_count) {
    user_invocation += std::to_string(thread_count);
  } else {
    // A failed read can leave 0 in the variable, so the default is assigned again; the same holds
    // for the two values below. After one failure the later parameters fall back to their defaults
    // as well.
    thread_count = logical_processor_count();
  }
  // The default table size follows the thread count, 128 for each: 8 threads give 1024.
  hash = thread_count * 128;
  if (words && words >> hash) {
    user_invocation += " " + std::to_string(hash);
  } else {
    hash = thread_count * 128;
  }
  if (words && words >> duration) {
    user_invocation += " " + std::to_string(duration);
  } else {
    duration = 150;
  }
  const std::string filled_invocation =
      std::to_string(thread_count) + " " + std::to_string(hash) + " " + std::to_string(duration);

  float total_weight = 0.0f;
  for (const auto& game : speedtest_games)
    for (size_t p = 1; p <= game.size(); ++p) total_weight += static_cast<float>(50000.0 / static_cast<double>(p + 15));
  // Position p weighs 50000 / (p + 15), and the scale makes the shares add up to the duration. For
  // four positions and 150 seconds they come to about 40.8, 38.4, 36.3 and 34.4 seconds, so
  // earlier positions get more.
  const double scale = static_cast<double>(static_cast<float>(duration * 1000) / total_weight) * 50000.0;

  std::vector<std::string> commands;
  for (const auto& game : speedtest_games) {
    commands.push_back("ucinewgame");
    for (size_t p = 1; p <= game.size(); ++p) {
      commands.push_back("position sfen " + game[p - 1]);
      commands.push_back("go movetime " + std::to_string(static_cast<int64_t>(scale / static_cast<double>(p + 15))));
    }
  }
  uint64_t searches = 0;
  for (const std::string& command : commands)
    if (starts_with(command, "go ")) ++searches;

  // Options are changed only when no search is running.
  engine.wait_for_search_finished();
  std::istringstream threads_option("name Threads value " + std::to_string(thread_count));
  engine.get_options().setoption(threads_option);
  std::istringstream hash_option("name USI_Hash value " + std::to_string(hash));
  engine.get_options().setoption(hash_option);

  const auto run = [&](std::istringstream& line, const std::string& word) {
    if (word == "ucinewgame") {
      engine.reset_for_new_game();
    } else if (word == "position") {
      position(line);
    }
  };

  // The warmup plays the beginning of the same list with its full time limits and stops after
  // three searches. Its nodes do not count, since the counter is cleared before each measured
  // search.
  int warmup = 1;
  for (const std::string& command : commands) {
    if (warmup > 3) break;
    std::istringstream line(command);
    std::string word;
    line >> word;
    if (word == "go") {
      std::cerr << "\rWarmup position " << warmup << "/3";
      engine.go(parse_limits(engine.get_options(), line));
      engine.wait_for_search_finished();
      ++warmup;
    } else {
      run(line, word);
    }
  }
  std::cerr << "\n";
  // Drops what the warmup left in the engine, so that the measured pass starts from a new game.
  engine.reset_for_new_game();

  uint64_t position_number = 1;
  uint64_t total_nodes = 0;
  int64_t total_ms = 0;
  int32_t search_count = 0;
  int32_t max_h0 = 0, max_h999 = 0, sum_h0 = 0, sum_h999 = 0;
  for (const std::string& command : commands) {
    std::istringstream line(command);
    std::string word;
    line >> word;
    if (word != "go") {
      run(line, word);
      continue;
    }
    std::cerr << "\rPosition " << position_number << "/" << searches;
    const SearchLimits limits = parse_limits(engine.get_options(), line);
    recorded = 0;
    // Taken after the limits are parsed, so only the search and the wait for its end are timed.
    const uint64_t t0 = now_ns();
    engine.go(limits);
    engine.wait_for_search_finished();
    const uint64_t t1 = now_ns();
    const int32_t h0 = engine.get_hashfull(0);
    const int32_t h999 = engine.get_hashfull(999);
    max_h0 = std::max(max_h0, h0);
    max_h999 = std::max(max_h999, h999);
    sum_h0 += h0;
    sum_h999 += h999;
    total_nodes += recorded.load();
    // Both times are cut to whole milliseconds before the subtraction, so a single search can be
    // off by almost one millisecond.
    total_ms += static_cast<int64_t>(t1 / 1000000) - static_cast<int64_t>(t0 / 1000000);
    ++position_number;
    ++search_count;
  }
  // Keeps the divisor for nodes per second at 1 or more.
  if (total_ms < 2) total_ms = 1;
  const int32_t count = std::max(search_count, 1);

  std::string binding = engine.thread_binding_text();
  if (binding.empty()) binding = "none";
  // A trial allocation of 2 MiB, released at once, answers the large pages question in the report;
  // it tells whether such memory can be had at this moment.
  void* probe = try_large_pages_alloc(2 * 1024 * 1024);
  const bool large_pages = probe != nullptr;
  large_page_free(probe);
  std::cerr << "\n"
            << "===========================" << "\nVersion                    : " << engine.get_engine_name()
            << engine.get_engine_version() << compiler_text() << "Large pages                : "
            << (large_pages ? "yes" : "no") << "\nUser invocation            : speedtest " << user_invocation
            << "\nFilled invocation          : speedtest " << filled_invocation
            << "\nAvailable processors       : " << engine.numa_config_text()
            << "\nThread count               : " << thread_count << "\nThread binding             : " << binding
            << "\nTT size [MiB]              : " << hash << "\nHash max, avg [per mille]  : "
            << "\n    single search          : " << max_h0 << ", " << sum_h0 / count
            << "\n    single game            : " << max_h999 << ", " << sum_h999 / count
            << "\nTotal nodes searched       : " << total_nodes
            << "\nTotal search time [s]      : " << static_cast<double>(total_ms) * 0.001
            << "\nNodes/second               : " << total_nodes * 1000 / static_cast<uint64_t>(total_ms) << std::endl;
  install_callbacks();
}

}  // namespace engine
