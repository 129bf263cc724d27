// match: plays games between two USI engines at a fixed time per move, the rules library judging every
// move and the end of each game, and prints each game's result and the tally.
//
//   match [--games N] [--byoyomi MS] [--parallel P] [--max-plies N] [--openings FILE]
//         [--a-option NAME=VALUE]... [--b-option NAME=VALUE]... ENGINE_A ENGINE_B
//
// Games alternate colours over a list of openings (game 2k and 2k+1 play opening k with the colours
// swapped): ten short lines from the even start, or the lines of FILE, each the moves of an opening
// from the even start ("7g7f 3c3d ..."). An engine that answers no "bestmove" within its time and five
// more seconds loses. The tally gives A's score with its 95% interval, the Elo difference it implies,
// and each engine's mean time from "go" to "bestmove".
#include <fmt/core.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "game_judge.hpp"
#include "usi_peer.hpp"

namespace {

using namespace std::chrono_literals;
using tavum::bench::GameJudge;
using tavum::bench::GameResult;
using tavum::bench::UsiPeer;

struct EngineSetting {
  std::string program;
  std::vector<std::string> options;  // NAME=VALUE
};

struct MatchSetting {
  EngineSetting a, b;
  int games = 20;
  int byoyomi_ms = 1000;
  int parallel = 1;
  unsigned max_plies = 320;
  std::vector<std::string> openings = {
      "7g7f 3c3d", "2g2f 8c8d", "7g7f 8c8d", "2g2f 3c3d", "5g5f 3c3d",
      "7g7f 5c5d", "6g6f 3c3d", "7g7f 4c4d", "1g1f 3c3d", "2g2f 4a3b",
  };
};

// Time from "go" to "bestmove", summed over the moves of every game.
struct ThinkingTime {
  std::chrono::steady_clock::duration total{};
  long moves = 0;
  void add(ThinkingTime other) {
    total += other.total;
    moves += other.moves;
  }
  double mean_seconds() const {
    return moves == 0 ? 0.0 : std::chrono::duration<double>(total).count() / static_cast<double>(moves);
  }
};

std::expected<UsiPeer, std::string> start_engine(const EngineSetting& setting) {
  auto peer = UsiPeer::start(setting.program);
  if (!peer) return peer;
  peer->send("usi");
  // Generous: on a loaded machine a niced engine takes minutes to read its network and clear its table.
  if (!peer->read_until("usiok", 120s)) return std::unexpected(setting.program + ": no usiok");
  for (const std::string& option : setting.options) {
    const size_t eq = option.find('=');
    peer->send("setoption name " + option.substr(0, eq) + (eq == std::string::npos ? "" : " value " + option.substr(eq + 1)));
  }
  peer->send("isready");
  if (!peer->read_until("readyok", 900s)) return std::unexpected(setting.program + ": no readyok");
  peer->send("usinewgame");
  return peer;
}

// One game; `a_is_black` gives engine A the first move.
GameResult play_game(const MatchSetting& setting, const std::string& opening, bool a_is_black, unsigned& plies,
                     std::string& record, ThinkingTime& a_time, ThinkingTime& b_time) {
  auto judge = GameJudge::from_sfen(fmt::format("{} moves {}", tavum::bench::START_SFEN, opening), setting.max_plies);
  if (!judge) return {std::nullopt, "bad opening"};
  auto a = start_engine(setting.a);
  if (!a) return {a_is_black ? shogi::Color::White : shogi::Color::Black, a.error()};
  auto b = start_engine(setting.b);
  if (!b) return {a_is_black ? shogi::Color::Black : shogi::Color::White, b.error()};
  plies = 0;
  const std::string go = fmt::format("go btime 0 wtime 0 byoyomi {}", setting.byoyomi_ms);
  while (!judge->result()) {
    const bool black_to_move = judge->position().side_to_move() == shogi::Color::Black;
    const bool a_moves = black_to_move == a_is_black;
    UsiPeer& mover = a_moves ? *a : *b;
    mover.send("position sfen " + judge->usi_position());
    const auto sent = std::chrono::steady_clock::now();
    mover.send(go);
    const auto line = mover.read_until("bestmove", std::chrono::milliseconds(setting.byoyomi_ms) + 5s);
    ThinkingTime& time = a_moves ? a_time : b_time;
    time.total += std::chrono::steady_clock::now() - sent;
    ++time.moves;
    if (!line) {
      judge->forfeit("no bestmove in time from " + mover.program());
      break;
    }
    std::string move = line->substr(9);
    move = move.substr(0, move.find(' '));
    if (move == "win") {
      judge->declare();
    } else {
      judge->play(move);
      ++plies;
    }
  }
  const GameResult result = *judge->result();
  record = judge->usi_position();
  for (UsiPeer* peer : {&*a, &*b}) {
    const bool peer_is_black = (peer == &*a) == a_is_black;
    const char* word = !result.winner ? "draw" : ((*result.winner == shogi::Color::Black) == peer_is_black ? "win" : "lose");
    peer->send(std::string("gameover ") + word);
  }
  return result;
}

// One opening per non-empty line; none when the file cannot be read or holds no line.
std::optional<std::vector<std::string>> read_openings(const std::string& path) {
  std::ifstream in(path);
  if (!in) {
    fmt::print(stderr, "match: cannot read {}\n", path);
    return std::nullopt;
  }
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (line.find_first_not_of(" \t\r") != std::string::npos) lines.push_back(line);
  }
  if (lines.empty()) return std::nullopt;
  return lines;
}

// A's score as a fraction, its 95% interval from the spread of the game scores (1, 1/2, 0), and the
// Elo difference of the score (none at 0 or 1).
void print_score(int a_wins, int b_wins, int draws) {
  const int n = a_wins + b_wins + draws;
  if (n == 0) return;
  const double score = (a_wins + 0.5 * draws) / n;
  const double variance = (a_wins * (1 - score) * (1 - score) + draws * (0.5 - score) * (0.5 - score) +
                           b_wins * score * score) /
                          n;
  const double margin = 1.96 * std::sqrt(variance / n);
  const auto elo = [](double p) { return -400.0 * std::log10(1.0 / p - 1.0); };
  fmt::print("A's score {:.1f}% +- {:.1f}% (95%) over {} games", 100 * score, 100 * margin, n);
  if (score > 0 && score < 1) {
    const double low = std::max(score - margin, 1e-6), high = std::min(score + margin, 1 - 1e-6);
    fmt::print(", Elo {:+.0f} [{:+.0f}, {:+.0f}]", elo(score), elo(low), elo(high));
  }
  fmt::print("\n");
}

std::optional<MatchSetting> parse(int argc, char** argv) {
  MatchSetting s;
  std::vector<std::string> programs;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const auto next = [&]() -> std::optional<std::string> {
      if (i + 1 >= argc) return std::nullopt;
      return std::string(argv[++i]);
    };
    if (arg == "--games" || arg == "--byoyomi" || arg == "--parallel" || arg == "--max-plies" || arg == "--a-option" ||
        arg == "--b-option" || arg == "--openings") {
      const auto value = next();
      if (!value) return std::nullopt;
      if (arg == "--openings") {
        auto openings = read_openings(*value);
        if (!openings) return std::nullopt;
        s.openings = std::move(*openings);
      } else if (arg == "--a-option") s.a.options.push_back(*value);
      else if (arg == "--b-option") s.b.options.push_back(*value);
      else {
        const int n = std::atoi(value->c_str());
        if (n <= 0) return std::nullopt;
        if (arg == "--games") s.games = n;
        else if (arg == "--byoyomi") s.byoyomi_ms = n;
        else if (arg == "--parallel") s.parallel = n;
        else s.max_plies = static_cast<unsigned>(n);
      }
    } else {
      programs.push_back(arg);
    }
  }
  if (programs.size() != 2) return std::nullopt;
  s.a.program = programs[0];
  s.b.program = programs[1];
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  // An engine that ends early must show as its game's loss, not end the match on the next write.
  std::signal(SIGPIPE, SIG_IGN);
  const std::optional<MatchSetting> setting = parse(argc, argv);
  if (!setting) {
    fmt::print(stderr,
               "usage: match [--games N] [--byoyomi MS] [--parallel P] [--max-plies N] [--openings FILE] "
               "[--a-option NAME=VALUE]... "
               "[--b-option NAME=VALUE]... ENGINE_A ENGINE_B\n");
    return 2;
  }
  std::atomic<int> next_game = 0;
  std::mutex print_mutex;
  int a_wins = 0, b_wins = 0, draws = 0;
  ThinkingTime a_time, b_time;
  const auto worker = [&] {
    for (int g = next_game++; g < setting->games; g = next_game++) {
      const std::string& opening = setting->openings[static_cast<size_t>(g / 2) % setting->openings.size()];
      const bool a_is_black = g % 2 == 0;
      unsigned plies = 0;
      std::string record;
      ThinkingTime a_game, b_game;
      const GameResult result = play_game(*setting, opening, a_is_black, plies, record, a_game, b_game);
      const std::lock_guard lock(print_mutex);
      a_time.add(a_game);
      b_time.add(b_game);
      std::string outcome = "draw";
      if (result.winner) {
        const bool a_won = (*result.winner == shogi::Color::Black) == a_is_black;
        (a_won ? a_wins : b_wins)++;
        outcome = a_won ? "A wins" : "B wins";
      } else {
        ++draws;
      }
      fmt::print("game {:2}: A plays {} from \"{}\": {} by {} after {} plies\n", g + 1, a_is_black ? "black" : "white",
                 opening, outcome, result.reason, plies);
      fmt::print("  position sfen {}\n", record);
      std::fflush(stdout);
    }
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < setting->parallel; ++t) threads.emplace_back(worker);
  for (std::thread& t : threads) t.join();
  fmt::print("A {} : B {} : draws {}   (A = {}, B = {}, {} ms per move)\n", a_wins, b_wins, draws, setting->a.program,
             setting->b.program, setting->byoyomi_ms);
  print_score(a_wins, b_wins, draws);
  fmt::print("mean time from go to bestmove: A {:.3f} s over {} moves, B {:.3f} s over {} moves\n",
             a_time.mean_seconds(), a_time.moves, b_time.mean_seconds(), b_time.moves);
  return 0;
}
