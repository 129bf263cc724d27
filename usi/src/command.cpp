/*
 * Writes a UsiCommand as one line of text. command_text visits the command's variant, the append
 * overload for the held alternative adds keyword and arguments to a shared string, and the
 * finished line is then searched for line breaks. Checking at the end covers names, values and
 * positions alike, so the overloads copy their text unchecked.
 */
#include "usi/command.hpp"

#include <fmt/format.h>

#include <iterator>
#include <type_traits>

namespace usi {
namespace {

// The keyword brings its own blanks, so an absent duration leaves neither a word nor a gap behind.
void append_duration(std::string& out, std::string_view keyword, const std::optional<Duration>& duration) {
  if (!duration) return;
  out += keyword;
  fmt::format_to(std::back_inserter(out), "{}", whole_milliseconds(*duration));
}

void append(std::string& out, const UsiCommand::GameOver& game_over) {
  out += "gameover ";
  out += game_over_result_text(game_over.result);
}
void append(std::string& out, const UsiCommand::Go& go) {
  out += "go";
  append_go_params(out, go.params);
}
void append(std::string& out, const UsiCommand::IsReady&) { out += "isready"; }
void append(std::string& out, const UsiCommand::PonderHit&) { out += "ponderhit"; }
void append(std::string& out, const UsiCommand::Position& position) {
  // A prefix test on the bytes: "startpos moves ..." is also written without "sfen".
  out += position.text.starts_with("startpos") ? "position " : "position sfen ";
  out += position.text;
}
void append(std::string& out, const UsiCommand::SetOption& set_option) {
  out += "setoption name ";
  out += set_option.name;
  if (set_option.value) {
    out += " value ";
    out += *set_option.value;
  }
}
void append(std::string& out, const UsiCommand::Stop&) { out += "stop"; }
void append(std::string& out, const UsiCommand::Usi&) { out += "usi"; }
void append(std::string& out, const UsiCommand::UsiNewGame&) { out += "usinewgame"; }
void append(std::string& out, const UsiCommand::Quit&) { out += "quit"; }

}  // namespace

std::string_view game_over_result_text(GameOverResult result) {
  switch (result) {
    case GameOverResult::Win:
      return "win";
    case GameOverResult::Lose:
      return "lose";
    case GameOverResult::Draw:
      return "draw";
  }
  return "draw";
}

std::uint64_t whole_milliseconds(Duration duration) {
  const auto millis = std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
  // The clamp must precede the cast: -250 turned unsigned would be written as an enormous clock
  // time.
  return millis < 0 ? 0 : static_cast<std::uint64_t>(millis);
}

// Each parameter starts with a blank, so the text goes straight after "go", and no parameters add
// nothing.
void append_go_params(std::string& out, const GoParams& params) {
  if (params.ponder) out += " ponder";
  append_duration(out, " btime ", params.btime);
  append_duration(out, " wtime ", params.wtime);
  append_duration(out, " byoyomi ", params.byoyomi);
  append_duration(out, " binc ", params.binc);
  append_duration(out, " winc ", params.winc);
  if (params.infinite) out += " infinite";
  if (params.mate) {
    if (const auto* timeout = std::get_if<MateLimit::Timeout>(&params.mate->variant())) {
      append_duration(out, " mate ", timeout->duration);
    } else {
      out += " mate infinite";
    }
  }
}

std::expected<std::string, CommandTextError> command_text(const UsiCommand& command) {
  std::string text;
  // Overload resolution picks the writer, so an alternative without a matching append does not
  // compile.
  std::visit([&](const auto& alternative) { append(text, alternative); }, command.variant());
  // The refused text moves into the error, which lets the caller show what was rejected.
  if (text.find_first_of("\r\n") != std::string::npos) return std::unexpected(CommandTextError{std::move(text)});
  return text;
}

}  // namespace usi
