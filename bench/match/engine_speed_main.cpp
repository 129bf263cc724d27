// engine_speed: the search speed of USI engines side by side, on the bench positions at a fixed time
// per position. For each engine and position it prints the nodes and time of the engine's last info
// line and the CPU time the engine process used for the search (read from /proc), so that the figures
// stay comparable on a machine that other work is loading: nodes per CPU second is the figure to
// compare at one thread. Last, the delay from "stop" to "bestmove" during "go infinite".
//
//   engine_speed [--movetime MS] --engine PATH [--option NAME=VALUE]... [--engine PATH [--option ...]...]...
#include <fmt/core.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "usi_peer.hpp"

namespace {

using namespace std::chrono_literals;
using tavum::bench::UsiPeer;

// The engine's own bench positions.
const std::vector<std::string> POSITIONS = {
    "lnsgkgsnl/1r7/p1ppp1bpp/1p3pp2/7P1/2P6/PP1PPPP1P/1B3S1R1/LNSGKG1NL b - 9",
    "l4S2l/4g1gs1/5p1p1/pr2N1pkp/4Gn3/PP3PPPP/2GPP4/1K7/L3r+s2L w BS2N5Pb 1",
    "6n1l/2+S1k4/2lp4p/1np1B2b1/3PP4/1N1S3rP/1P2+pPP+p1/1p1G5/3KG2r1 b GSN2L4Pgs2p 1",
    "l6nl/5+P1gk/2np1S3/p1p4Pp/3P2Sp1/1PPb2P1P/P5GS1/R8/LN4bKL w RGgsn5p 1",
};

struct EngineSetting {
  std::string program;
  std::vector<std::string> options;
  std::string label() const {
    std::string text = program;
    for (const std::string& o : options) text += " " + o;
    return text;
  }
};

// The process's user and system CPU time in ms, from /proc/<pid>/stat.
double cpu_ms(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  std::istringstream fields(text.substr(close + 2));
  std::string field;
  double utime = 0, stime = 0;
  for (int i = 3; fields >> field; ++i) {
    if (i == 14) utime = std::atof(field.c_str());
    if (i == 15) {
      stime = std::atof(field.c_str());
      break;
    }
  }
  return (utime + stime) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

struct Figures {
  uint64_t nodes = 0;
  uint64_t time_ms = 0;
  double cpu_ms = 0;
};

std::optional<Figures> search(UsiPeer& peer, const std::string& sfen, int movetime) {
  peer.send("usinewgame");
  peer.send("position sfen " + sfen);
  peer.send("isready");
  if (!peer.read_until("readyok", 60s)) return std::nullopt;
  Figures figures;
  static const std::regex nodes(R"( nodes ([0-9]+))");
  static const std::regex time(R"( time ([0-9]+))");
  const double cpu_before = cpu_ms(peer.pid());
  peer.send(fmt::format("go movetime {}", movetime));
  const auto line = peer.read_until("bestmove", std::chrono::milliseconds(movetime) + 30s, [&](const std::string& l) {
    std::smatch match;
    if (!l.starts_with("info")) return;
    if (std::regex_search(l, match, nodes)) figures.nodes = std::stoull(match[1].str());
    if (std::regex_search(l, match, time)) figures.time_ms = std::stoull(match[1].str());
  });
  if (!line) return std::nullopt;
  figures.cpu_ms = cpu_ms(peer.pid()) - cpu_before;
  return figures;
}

// The time from "stop" to "bestmove" during a "go infinite" of `run_ms`, in ms; none without an answer.
std::optional<double> stop_latency_ms(UsiPeer& peer, const std::string& sfen, int run_ms) {
  peer.send("position sfen " + sfen);
  peer.send("isready");
  if (!peer.read_until("readyok", 60s)) return std::nullopt;
  peer.send("go infinite");
  // Drain the info lines while the search runs, so that a full pipe never holds the engine up.
  const auto stop_at = std::chrono::steady_clock::now() + std::chrono::milliseconds(run_ms);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(stop_at - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    (void)peer.read_line(left);
  }
  const auto sent = std::chrono::steady_clock::now();
  peer.send("stop");
  if (!peer.read_until("bestmove", 30s)) return std::nullopt;
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count();
}

}  // namespace

int main(int argc, char** argv) {
  int movetime = 5000;
  std::vector<EngineSetting> engines;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string arg = argv[i];
    if (arg == "--movetime") movetime = std::atoi(argv[i + 1]);
    else if (arg == "--engine") engines.push_back({argv[i + 1], {}});
    else if (arg == "--option" && !engines.empty()) engines.back().options.push_back(argv[i + 1]);
    else engines.clear(), i = argc;
  }
  if (engines.empty() || movetime <= 0) {
    fmt::print(stderr, "usage: engine_speed [--movetime MS] --engine PATH [--option NAME=VALUE]... [--engine ...]...\n");
    return 2;
  }
  std::vector<UsiPeer> peers;
  for (const EngineSetting& e : engines) {
    auto peer = UsiPeer::start(e.program);
    if (!peer) {
      fmt::print(stderr, "{}: {}\n", e.program, peer.error());
      return 1;
    }
    peer->send("usi");
    if (!peer->read_until("usiok", 30s)) {
      fmt::print(stderr, "{}: no usiok\n", e.program);
      return 1;
    }
    for (const std::string& option : e.options) {
      const size_t eq = option.find('=');
      peer->send("setoption name " + option.substr(0, eq) + " value " + option.substr(eq + 1));
    }
    peers.push_back(std::move(*peer));
  }
  std::vector<Figures> totals(engines.size());
  // Position by position, every engine in turn, so that a change of the machine's load meets them all.
  for (size_t p = 0; p < POSITIONS.size(); ++p) {
    for (size_t e = 0; e < engines.size(); ++e) {
      const std::optional<Figures> f = search(peers[e], POSITIONS[p], movetime);
      if (!f) {
        fmt::print(stderr, "{}: no answer on position {}\n", engines[e].label(), p + 1);
        return 1;
      }
      fmt::print("position {} | {:<70} | nodes {:>11} | time {:>6} ms | cpu {:>8.0f} ms | nps {:>9.0f} | nodes/cpu-s {:>9.0f}\n",
                 p + 1, engines[e].label(), f->nodes, f->time_ms, f->cpu_ms,
                 f->time_ms ? 1000.0 * static_cast<double>(f->nodes) / static_cast<double>(f->time_ms) : 0.0,
                 f->cpu_ms > 0 ? 1000.0 * static_cast<double>(f->nodes) / f->cpu_ms : 0.0);
      std::fflush(stdout);
      totals[e].nodes += f->nodes;
      totals[e].time_ms += f->time_ms;
      totals[e].cpu_ms += f->cpu_ms;
    }
  }
  for (size_t e = 0; e < engines.size(); ++e) {
    const Figures& t = totals[e];
    fmt::print("total      | {:<70} | nodes {:>11} | time {:>6} ms | cpu {:>8.0f} ms | nps {:>9.0f} | nodes/cpu-s {:>9.0f}\n",
               engines[e].label(), t.nodes, t.time_ms, t.cpu_ms,
               t.time_ms ? 1000.0 * static_cast<double>(t.nodes) / static_cast<double>(t.time_ms) : 0.0,
               t.cpu_ms > 0 ? 1000.0 * static_cast<double>(t.nodes) / t.cpu_ms : 0.0);
  }
  // "stop" during "go infinite": the answer's delay, worst of the positions.
  for (size_t e = 0; e < engines.size(); ++e) {
    double worst = 0;
    for (const std::string& sfen : POSITIONS) {
      const std::optional<double> ms = stop_latency_ms(peers[e], sfen, 1000);
      if (!ms) {
        fmt::print(stderr, "{}: no bestmove after stop\n", engines[e].label());
        return 1;
      }
      worst = std::max(worst, *ms);
    }
    fmt::print("stop       | {:<70} | bestmove at most {:.1f} ms after stop\n", engines[e].label(), worst);
  }
  return 0;
}
