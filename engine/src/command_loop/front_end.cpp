// The command loop and its dispatch table.
#include "command_loop/front_end.hpp"

#include <algorithm>
#include <mutex>

#include "book/filter_quiet.hpp"
#include "command_loop/makebook_command.hpp"
#include "engine/unit_test_command.hpp"
#include "misc/build_info.hpp"
#include "misc/debug_log.hpp"
#include "command_loop/line_reader.hpp"
#include "util/process.hpp"

namespace engine {
namespace {

constexpr std::string_view MATSURI_SFEN =
    "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w GR5pnsg 1";

// Commands that act on a running search, or only report, and so never wait for it.
bool acts_at_once(const std::string& word) {
  for (const std::string_view command : {"stop", "ponderhit", "gameover", "quit", "isready", "usi", "d", "e",
                                         "eval", "moves", "getoption", "compiler", "config", "log", ""})
    if (word == command) return true;
  return false;
}

// Commands that wait for the search themselves or change the options, the threads or the table it uses.
bool waits_for_search(const std::string& word) {
  for (const std::string_view command : {"setoption", "go", "bench", "speedtest", "usinewgame", "position", "f",
                                         "matsuri", "flip", "export_net", "user"})
    if (word == command) return true;
  // Any other word is the option shorthand, or a tool ("unittest", "makebook", "filter_quiet").
  return !acts_at_once(word);
}

// Commands that end or turn the search of the "go" before them, whether it runs or still waits.
bool acts_on_its_search(std::string_view word) {
  return word == "stop" || word == "ponderhit" || word == "gameover";
}

std::string first_word(const std::string& line) {
  std::istringstream words(line);
  std::string word;
  words >> word;
  return word;
}

}  // namespace

void UsiFrontEnd::loop() {
  LineReader reader(input_);
  const auto waiting_lines_may_run = [&] { return next_waiting_line().has_value(); };
  for (;;) {
    std::string line;
    bool deferred = false;
    if (const std::optional<size_t> waiting = next_waiting_line()) {
      const auto at = waiting_for_search_.begin() + static_cast<std::ptrdiff_t>(*waiting);
      line = std::move(*at);
      waiting_for_search_.erase(at);
      deferred = true;
    } else if (!pending_commands.empty()) {
      line = std::move(pending_commands.front());
      pending_commands.pop_front();
    } else {
      const LineWait got = reader.next(line, waiting_for_search_.empty() ? std::function<bool()>{} : waiting_lines_may_run);
      if (got == LineWait::Condition) continue;
      // The end of the input (or a read error) is a "quit".
      if (got == LineWait::EndOfInput) line = "quit";
    }
    if (!execute(line, deferred)) break;
  }
  engine.wait_for_search_finished();
}

std::optional<size_t> UsiFrontEnd::next_waiting_line() {
  if (waiting_for_search_.empty()) return std::nullopt;
  if (!engine.is_searching()) return 0;
  // The running search is the one of the last "go" taken from the queue: a "stop" or "ponderhit" queued
  // before any later "go" is meant for it, even behind lines that wait for that search to end.
  for (size_t i = 0; i < waiting_for_search_.size(); ++i) {
    const std::string word = first_word(waiting_for_search_[i]);
    if (word == "go") return std::nullopt;
    if (acts_on_its_search(word)) return i;
  }
  return std::nullopt;
}

bool UsiFrontEnd::must_wait(const std::string& command) {
  // Behind a waiting "go" a "stop" belongs to that go's search: sent at once it would reach the search
  // that is ending and leave the next one running without end.
  if (acts_on_its_search(command))
    return std::ranges::any_of(waiting_for_search_, [](const std::string& line) { return first_word(line) == "go"; });
  if (acts_at_once(command)) return false;
  // Behind a waiting line every later line waits too, so that they run in the order they came.
  return !waiting_for_search_.empty() || (waits_for_search(command) && engine.is_searching());
}

bool UsiFrontEnd::execute(const std::string& line, bool deferred) {
  std::istringstream words(line);
  std::string command;
  words >> command;

  // A waiting line that went back behind the lines after it would never run.
  if (!deferred && must_wait(command)) {
    waiting_for_search_.push_back(line);
    return true;
  }
  if (command == "quit") {
    engine.stop();
    return false;
  }
  if (command == "usi") {
    engine.usi();
  } else if (command == "isready") {
    // During a search the engine is ready as it stands: rebuilding would have to wait for the search.
    if (engine.is_searching())
      write_line("readyok");
    else
      isready();
  } else if (command == "setoption") {
    engine.wait_for_search_finished();
    engine.get_options().setoption(words);
  } else if (command == "getoption") {
    getoption(engine, words);
  } else if (command == "usinewgame") {
    engine.usinewgame();
  } else if (command == "position") {
    last_position_command = line;
    position(words);
  } else if (command == "go") {
    last_go_command = line;
    go(words);
  } else if (command == "stop" || command == "gameover") {
    engine.stop();
  } else if (command == "ponderhit") {
    ponderhit();
  } else if (command == "d") {
    const std::string board = engine.display();
    const std::lock_guard lock(output_lock);
    std::cout << board << std::endl;
  } else if (command == "eval") {
    engine.trace_eval();
  } else if (command == "e") {
    write_line("eval = " + std::to_string(engine.evaluate()));
  } else if (command == "flip") {
    engine.flip();
  } else if (command == "moves") {
    print_legal_moves(engine);
  } else if (command == "f") {
    command_file(words);
  } else if (command == "export_net") {
    std::string file_name;
    words >> file_name;
    engine.save_network(file_name);
  } else if (command == "user") {
    engine.user(words);
  } else if (command == "matsuri") {
    std::istringstream sfen{std::string(MATSURI_SFEN)};
    position(sfen);
    write_line("The matsuri position has been set.");
  } else if (command == "compiler") {
    write_line(compiler_text());
  } else if (command == "config") {
    write_line(config_text());
  } else if (command == "log") {
    DebugLog::process().start("io_log.txt");
  } else if (command == "bench") {
    bench(words);
  } else if (command == "speedtest") {
    speedtest(words);
  } else if (command == "unittest") {
    unit_test_command(words, engine);
  } else if (command == "makebook") {
    makebook_command(engine, words);
  } else if (command == "filter_quiet") {
    filter_quiet(words);
  } else if (!command.empty()) {
    option_shorthand(command, words);
  }
  return true;
}

void UsiFrontEnd::option_shorthand(const std::string& name, std::istream& words) {
  std::string value;
  words >> value;
  if (value == "=") {
    value.clear();
    words >> value;
  }
  write_line(engine.get_options().set_by_name(name, value));
}

void UsiFrontEnd::ponderhit() {
  if (!option_is_on(engine.get_options(), "Stochastic_Ponder")) {
    engine.set_pondering(false);
    return;
  }
  // The ponder search ran on the position before the expected move: end it without its bestmove and
  // search the real position afresh with the same clock.
  const OnBestmove saved = engine.get_on_bestmove();
  engine.set_on_bestmove(silent_bestmove());
  engine.stop();
  engine.wait_for_search_finished();
  engine.set_on_bestmove(saved);

  std::istringstream position_line(last_position_command);
  std::string word;
  position_line >> word;
  position(position_line);

  std::istringstream go_line(last_go_command);
  go_line >> word >> word;  // "go" and "ponder"
  go(go_line);
}

void UsiFrontEnd::install_callbacks() {
  engine.set_on_current_move([](const InfoIteration& info) { write_line(current_move_line(info)); });
  engine.set_on_short_info([](const InfoShort& info) { write_line(short_info_line(info)); });
  engine.set_on_full_info([](const InfoFull& info) { print_full_info(info); });
  engine.set_on_bestmove(
      [](std::string_view best, std::string_view ponder) { write_line(bestmove_line(best, ponder)); });
  engine.set_on_info_string([](std::string_view text) { write_line(info_string_line(text)); });
  engine.set_on_info_text([](std::string_view text) { print_info_string(text); });
}

void UsiFrontEnd::on_option_info(const std::optional<std::string>& message) {
  if (message) print_info_string(*message);
}

}  // namespace engine
