// The handlers of "position", "isready", "f", "go", "getoption" and "moves".
#include <algorithm>
#include <mutex>
#include <vector>

#include "movegen.hpp"
#include "command_loop/front_end.hpp"
#include "util/path.hpp"
#include "util/process.hpp"
#include "util/strings.hpp"
#include "util/text_reader.hpp"

namespace engine {

void report_critical_error(std::string_view command, std::string_view reason) {
  prepare_fatal_exit();
  {
    // The inner scope releases the lock before exit_now, so this thread does not end the process
    // while holding output_lock.
    const std::lock_guard lock(output_lock);
    std::cout << "info string CRITICAL ERROR: Command `" << command << "` failed. Reason: " << reason << '\n'
              << std::endl;
  }
  exit_now(1);
}

void UsiFrontEnd::position(std::istringstream& words) {
  std::string sfen, word;
  words >> word;
  if (word == "startpos") {
    sfen = START_SFEN;
    words >> word;  // normally "moves"; read and dropped whatever it is
  } else {
    // Without "sfen" the word just read is already the board field and must be kept; with it, the
    // text starts empty.
    if (word != "sfen") sfen = word + " ";
    // This also consumes "moves", leaving only the moves in the stream. Each field brings a blank,
    // so the SFEN ends in one.
    while (words >> word && word != "moves")
      sfen += word + " ";
  }
  std::vector<std::string> moves;
  while (words >> word)
    moves.push_back(word);
  // str() returns the whole buffer however far it has been read, so the report quotes the full
  // command.
  if (auto set = engine.set_position(sfen, moves); !set) report_critical_error(words.str(), set.error());
}

void UsiFrontEnd::isready() {
  OptionsMap& options = engine.get_options();
  // Read first because it may set EvalDir, which locates the second file. An option named in both
  // keeps this file's value: the test gives FV_SCALE 20 here, then 24, and reads back 20.
  options.read_option_file("engine_options.txt");
  if (options.count("EvalDir") == 1)
    options.read_option_file(Path::Combine(options["EvalDir"].text(), "eval_options.txt"));
  engine.isready();
}

void UsiFrontEnd::command_file(std::istream& words) {
  std::string name;
  if (!(words >> name)) return;
  name += ".txt";
  write_line("USI Commands from File = " + name);
  std::vector<std::string> lines;
  if (read_all_lines(name, lines) != ResultCode::Success) {
    write_line("Error : File Not Found.");
    return;
  }
  // Appended at the back, so a nested "f" runs after the remaining lines of the file that holds
  // it.
  pending_commands.insert(pending_commands.end(), lines.begin(), lines.end());
}

void UsiFrontEnd::go(std::istream& words) {
  const SearchLimits limits = parse_limits(engine.get_options(), words);
  if (limits.perft != 0) {
    perft(limits);
    return;
  }
  if (limits.ponder && option_is_on(engine.get_options(), "Stochastic_Ponder")) {
    // Ponder on the position before the expected move, which the GUI appended last.
    std::string shortened = last_position_command;
    // "position startpos moves 7g7f 3c3d" becomes "position startpos moves 7g7f". Only the copy is
    // cut: ponderhit needs the full last_position_command to set the real position.
    if (const size_t blank = shortened.rfind(' '); blank != std::string::npos) shortened.resize(blank);
    std::istringstream position_line(shortened);
    std::string word;
    position_line >> word;
    position(position_line);
  }
  engine.go(limits);
}

uint64_t UsiFrontEnd::perft(const SearchLimits& limits) {
  const uint64_t nodes = engine.perft(engine.sfen(), limits.perft);
  // Locked only after the count, so other output is not held up meanwhile.
  const std::lock_guard lock(output_lock);
  std::cout << "\nNodes searched: " << nodes << '\n' << std::endl;
  return nodes;
}

std::string getoption_text(const OptionsMap& options, std::string_view name) {
  const auto all = options.in_registration_order();
  // Measured over all options, even when one is named, so the column stays put: with a longest
  // name of 10, a name of 7 gets 4 blanks.
  size_t longest = 0;
  for (const auto& [option_name, option] : all)
    longest = std::max(longest, option_name->size());
  std::string text;
  for (const auto& [option_name, option] : all) {
    if (!name.empty() && compare_ignore_case(*option_name, name) != 0) continue;
    text += "Options[" + *option_name + "]" + std::string(longest - option_name->size() + 1, ' ') + "= " +
            option->text() + "\n";
    if (!name.empty()) break;
  }
  if (!name.empty() && text.empty()) text = "No such option: " + std::string(name) + "\n";
  return text;
}

void getoption(IEngine& engine, std::istream& words) {
  std::string name;
  words >> name;
  const std::lock_guard lock(output_lock);
  // The text already ends its last line, so endl produces the closing empty line.
  std::cout << getoption_text(engine.get_options(), name) << std::endl;
}

void print_legal_moves(IEngine& engine) {
  MoveList moves;
  // generate returns the end of the moves it wrote; the loop below relies on it as its bound.
  moves.last = generate<GenKind::LEGAL>(engine.get_position(), moves.moves);
  std::string line;
  for (const Move m : moves)
    line += to_usi_string(m) + " ";
  write_line(line);
}

}  // namespace engine
