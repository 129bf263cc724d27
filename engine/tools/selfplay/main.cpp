// tavum-selfplay: training data from TavumEngine's own games, and the trainer's view of it.
//
//   tavum-selfplay play --out FILE --games N --eval-dir DIR [--nodes N] [--threads T] [--seed S]
//                       [--random-plies MIN:MAX] [--positions FILE] [--max-plies N]
//                       [--diverse-until-ply N] [--random-move PER_MILLE] [--near-best PER_MILLE:MARGIN]
//                       [--candidates N]
//   tavum-selfplay features --in FILE --out FILE [--sfens FILE] [--sfen-count N] [--quiet 1]
//   tavum-selfplay unpack --in GAMES --out FILE
//   tavum-selfplay positions --records DIR --out FILE [--every N]
//
// play appends games to FILE as compact game records (game_record.hpp), game after game in number
// order, and goes on where an interrupted run stopped (a torn last game is cut off first); the same
// seed gives the same file for any number of threads. Up to game ply --diverse-until-ply a move is
// random with the chance --random-move (per thousand; recorded, not labelled), or drawn among the
// moves within MARGIN of the best of --candidates (4) with the chance --near-best. Progress (games,
// draws, positions per second, the time left) goes to stderr every ten seconds; the engine's own
// output lines are sent nowhere.
//
// features writes, for every labelled record whose side to move is not in check and whose score is
// not yet decided, the trainer's row (trainer_rows.hpp); --quiet 1 leaves out the positions whose
// played move captures. Its input is a file of game records or of 40-byte training records
// (training_data.hpp), which unpack writes from game records. --sfens writes the SFEN of the first
// --sfen-count rows (64 by default), one a line, for the check of the trainer's export.
//
// positions writes, for every CSA record in DIR that starts from the even position, the positions its
// main line passes through every N plies (10 by default) as "startpos moves ..." lines, the start
// positions --positions reads.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <expected>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "game_record.hpp"
#include "games_file_writer.hpp"
#include "position.hpp"
#include "record_positions.hpp"
#include "self_play.hpp"
#include "trainer_rows.hpp"

namespace {

using namespace engine;
using namespace engine::training;

constexpr const char* USAGE =
    "usage: tavum-selfplay play --out FILE --games N --eval-dir DIR [--nodes N] [--threads T] [--seed S]\n"
    "                           [--random-plies MIN:MAX] [--positions FILE] [--max-plies N]\n"
    "                           [--diverse-until-ply N] [--random-move PER_MILLE]\n"
    "                           [--near-best PER_MILLE:MARGIN] [--candidates N]\n"
    "       tavum-selfplay features --in FILE --out FILE [--sfens FILE] [--sfen-count N] [--quiet 1]\n"
    "       tavum-selfplay unpack --in GAMES --out FILE\n"
    "       tavum-selfplay positions --records DIR --out FILE [--every N]\n";

struct Arguments {
  std::map<std::string, std::string> values;
  std::optional<std::string> get(const std::string& key) const {
    const auto found = values.find(key);
    return found == values.end() ? std::nullopt : std::optional(found->second);
  }
  std::optional<uint64_t> number(const std::string& key, uint64_t fallback) const {
    const auto text = get(key);
    if (!text) return fallback;
    uint64_t v = 0;
    const auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), v);
    if (ec != std::errc{} || end != text->data() + text->size()) return std::nullopt;
    return v;
  }
};

std::optional<Arguments> parse(int argc, char** argv) {
  Arguments a;
  for (int i = 2; i < argc; i += 2) {
    if (i + 1 >= argc || std::strncmp(argv[i], "--", 2) != 0) return std::nullopt;
    a.values[argv[i] + 2] = argv[i + 1];
  }
  return a;
}

std::vector<std::byte> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::byte> bytes(chars.size());
  std::memcpy(bytes.data(), chars.data(), chars.size());
  return bytes;
}

std::vector<std::string> read_lines(const std::string& path) {
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (line.find_first_not_of(" \t\r") != std::string::npos) lines.push_back(line);
  return lines;
}

int play(const Arguments& args) {
  const auto out = args.get("out");
  const auto eval_dir = args.get("eval-dir");
  const auto games = args.number("games", 0);
  const auto nodes = args.number("nodes", 5000);
  const auto threads = args.number("threads", std::max(1u, std::thread::hardware_concurrency()));
  const auto seed = args.number("seed", 1);
  const auto max_plies = args.number("max-plies", 256);
  const auto diverse_until = args.number("diverse-until-ply", 0);
  const auto random_move = args.number("random-move", 0);
  const auto candidates = args.number("candidates", 4);
  if (!out || !eval_dir || !games || *games == 0 || !nodes || !threads || *threads == 0 || !seed ||
      !max_plies || !diverse_until || !random_move || *random_move > 1000 || !candidates || *candidates == 0 ||
      *candidates > 64) {
    std::fputs(USAGE, stderr);
    return 2;
  }
  // The engine reads a relative EvalDir from its program's folder, and its error line would go to the
  // standard output this tool discards: the folder is made absolute and checked here instead.
  std::error_code error;
  const std::filesystem::path eval_folder = std::filesystem::absolute(*eval_dir, error);
  if (error || !std::filesystem::is_regular_file(eval_folder / "nn.bin", error)) {
    std::fprintf(stderr, "tavum-selfplay: no network file nn.bin in %s\n", eval_dir->c_str());
    return 1;
  }
  SelfPlaySettings settings;
  settings.eval_dir = eval_folder.string();
  settings.nodes = *nodes;
  settings.seed = *seed;
  settings.max_plies = static_cast<int>(*max_plies);
  settings.diverse_until_ply = static_cast<int>(std::min<uint64_t>(*diverse_until, 10000));
  settings.random_move_per_mille = static_cast<uint32_t>(*random_move);
  settings.near_best_candidates = static_cast<int>(*candidates);
  if (const auto plies = args.get("random-plies")) {
    if (std::sscanf(plies->c_str(), "%d:%d", &settings.min_random_plies, &settings.max_random_plies) != 2 ||
        settings.min_random_plies < 0 || settings.max_random_plies < settings.min_random_plies) {
      std::fputs(USAGE, stderr);
      return 2;
    }
  }
  if (const auto near = args.get("near-best")) {
    unsigned per_mille = 0;
    int margin = 0;
    if (std::sscanf(near->c_str(), "%u:%d", &per_mille, &margin) != 2 || per_mille > 1000 || margin < 0) {
      std::fputs(USAGE, stderr);
      return 2;
    }
    settings.near_best_per_mille = per_mille;
    settings.near_best_margin = margin;
  }
  if (const auto positions = args.get("positions")) {
    settings.positions = read_lines(*positions);
    if (settings.positions.empty()) {
      std::fprintf(stderr, "tavum-selfplay: no position in %s\n", positions->c_str());
      return 1;
    }
  }

  // Go on after the last whole game; a torn one is cut off. A file that holds something else is left
  // as it is.
  const std::vector<std::byte> existing = read_file(*out);
  uint64_t resume_games = 0, resume_bytes = 0;
  if (!existing.empty()) {
    const auto found = read_game_records(existing);
    if (!found) {
      std::fprintf(stderr, "tavum-selfplay: %s: %s; not written\n", out->c_str(), found.error().c_str());
      return 1;
    }
    resume_games = found->games.size();
    resume_bytes = found->whole_bytes;
  }
  const int fd = open(out->c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0 || ftruncate(fd, static_cast<off_t>(resume_bytes)) != 0 ||
      lseek(fd, static_cast<off_t>(resume_bytes), SEEK_SET) < 0) {
    std::fprintf(stderr, "tavum-selfplay: cannot write %s: %s\n", out->c_str(), std::strerror(errno));
    return 1;
  }
  GamesFileWriter writer(fd, resume_bytes);
  if (resume_bytes == 0) {
    if (const auto written = writer.append(games_file_header()); !written) {
      std::fprintf(stderr, "tavum-selfplay: cannot write %s: %s\n", out->c_str(), written.error().c_str());
      close(fd);
      return 1;
    }
  }
  if (resume_games > 0)
    std::fprintf(stderr, "tavum-selfplay: %llu games already in %s\n", static_cast<unsigned long long>(resume_games),
                 out->c_str());
  // The engine writes its lines to standard output; here they would only be noise.
  const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null >= 0) dup2(null, STDOUT_FILENO);

  std::atomic<uint64_t> next_game = resume_games;
  std::mutex mutex;
  std::map<uint64_t, std::pair<Opening, std::vector<TrainingRecord>>> finished;
  uint64_t next_to_write = resume_games, positions = 0, written_games = 0, draws = 0;
  const auto start = std::chrono::steady_clock::now();
  auto last_report = start;
  const auto worker = [&] {
    SelfPlayer player(settings);
    for (uint64_t g = next_game++; g < *games; g = next_game++) {
      Opening opening = opening_of(settings, g);
      std::vector<TrainingRecord> game = player.play(opening);
      const std::lock_guard lock(mutex);
      finished[g] = {std::move(opening), std::move(game)};
      // Games leave in number order, so the file does not depend on which thread was quicker.
      while (!finished.empty() && finished.begin()->first == next_to_write) {
        std::vector<std::byte> bytes;
        const auto& [played_opening, records] = finished.begin()->second;
        append_game_record(bytes, played_opening, records);
        if (!writer.failed()) {
          if (const auto written = writer.append(bytes); written) {
            positions += records.size();
            if (records.empty() || records.front().result == 0) ++draws;
            ++written_games;
          } else {
            // The file ends with the game before, and no later game can follow it there: the threads
            // finish the games they play and start no other.
            std::fprintf(stderr,
                         "tavum-selfplay: writing %s failed at game %llu: %s; it ends with the game "
                         "before (run again to go on)\n",
                         out->c_str(), static_cast<unsigned long long>(next_to_write),
                         written.error().c_str());
            next_game = *games;
          }
        }
        finished.erase(finished.begin());
        ++next_to_write;
      }
      const auto now = std::chrono::steady_clock::now();
      if (now - last_report >= std::chrono::seconds(10)) {
        last_report = now;
        const double seconds = std::chrono::duration<double>(now - start).count();
        const double left = static_cast<double>(*games - next_to_write) * seconds /
                            static_cast<double>(std::max<uint64_t>(written_games, 1));
        std::fprintf(stderr,
                     "tavum-selfplay: %llu of %llu games (%llu drawn), %llu positions, %.1f positions/s, "
                     "about %.0f min left\n",
                     static_cast<unsigned long long>(next_to_write), static_cast<unsigned long long>(*games),
                     static_cast<unsigned long long>(draws), static_cast<unsigned long long>(positions),
                     static_cast<double>(positions) / seconds, left / 60);
      }
    }
  };
  std::vector<std::thread> pool;
  for (uint64_t t = 0; t < *threads; ++t)
    pool.emplace_back(worker);
  for (std::thread& t : pool)
    t.join();
  const bool closed = close(fd) == 0;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fprintf(stderr, "tavum-selfplay: done: %llu games (%llu drawn), %llu positions in %.0f s\n",
               static_cast<unsigned long long>(written_games), static_cast<unsigned long long>(draws),
               static_cast<unsigned long long>(positions), seconds);
  if (writer.failed() || !closed) {
    std::fprintf(stderr, "tavum-selfplay: writing %s failed\n", out->c_str());
    return 1;
  }
  return 0;
}

// The training records of a file of game records (replayed) or of 40-byte records (as they stand).
std::expected<std::vector<TrainingRecord>, std::string> training_records(const std::string& path) {
  const std::vector<std::byte> bytes = read_file(path);
  if (!is_games_file(bytes)) {
    if (bytes.size() % RECORD_BYTES != 0)
      return std::unexpected(path + ": neither game records nor whole training records");
    return decode_all(bytes);
  }
  const auto games = read_game_records(bytes);
  if (!games) return std::unexpected(path + ": " + games.error());
  if (games->whole_bytes != bytes.size())
    std::fprintf(stderr, "tavum-selfplay: %s: the last game is cut short; left out\n", path.c_str());
  std::vector<TrainingRecord> all;
  for (size_t g = 0; g < games->games.size(); ++g) {
    auto records = replay(games->games[g]);
    if (!records) return std::unexpected(path + ": game " + std::to_string(g) + ": " + records.error());
    if (records->empty()) continue;
    // Marked as append_game marks a game.
    records->front().flags |= FIRST_OF_GAME;
    records->back().flags |= LAST_OF_GAME;
    all.insert(all.end(), records->begin(), records->end());
  }
  return all;
}

int unpack(const Arguments& args) {
  const auto in = args.get("in");
  const auto out = args.get("out");
  if (!in || !out) {
    std::fputs(USAGE, stderr);
    return 2;
  }
  const auto records = training_records(*in);
  if (!records) {
    std::fprintf(stderr, "tavum-selfplay: %s\n", records.error().c_str());
    return 1;
  }
  std::ofstream file(*out, std::ios::binary | std::ios::trunc);
  for (const TrainingRecord& r : *records) {
    const auto bytes = encode(r);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  file.close();
  if (!file) {
    std::fprintf(stderr, "tavum-selfplay: writing %s failed\n", out->c_str());
    return 1;
  }
  std::fprintf(stderr, "tavum-selfplay: %zu positions written\n", records->size());
  return 0;
}

int features(const Arguments& args) {
  const auto in = args.get("in");
  const auto out = args.get("out");
  const auto sfen_count = args.number("sfen-count", 64);
  const auto quiet = args.number("quiet", 0);
  if (!in || !out || !sfen_count || !quiet || *quiet > 1) {
    std::fputs(USAGE, stderr);
    return 2;
  }
  const auto records = training_records(*in);
  if (!records) {
    std::fprintf(stderr, "tavum-selfplay: %s\n", records.error().c_str());
    return 1;
  }
  std::ofstream rows(*out, std::ios::binary | std::ios::trunc);
  std::optional<std::ofstream> sfens;
  if (const auto path = args.get("sfens")) sfens.emplace(*path, std::ios::trunc);
  uint64_t exported = 0;
  const Positions which = *quiet == 1 ? Positions::QuietOnly : Positions::NotInCheck;
  for (const TrainingRecord& record : *records) {
    const std::optional<TrainerRow> row = trainer_row(record, which);
    if (!row) continue;
    rows.write(reinterpret_cast<const char*>(row->bytes.data()), static_cast<std::streamsize>(row->bytes.size()));
    if (sfens && exported < *sfen_count) {
      StateInfo state{};
      Position pos;
      pos.set_from_packed_sfen(record.position, &state);
      *sfens << pos.sfen(pos.game_ply) << '\n';
    }
    ++exported;
  }
  rows.close();
  if (!rows) {
    std::fprintf(stderr, "tavum-selfplay: writing %s failed\n", out->c_str());
    return 1;
  }
  std::fprintf(stderr, "tavum-selfplay: %llu of %zu positions exported\n",
               static_cast<unsigned long long>(exported), records->size());
  return 0;
}

int positions(const Arguments& args) {
  const auto records = args.get("records");
  const auto out = args.get("out");
  const auto every = args.number("every", 10);
  if (!records || !out || !every || *every == 0 || *every > 1000) {
    std::fputs(USAGE, stderr);
    return 2;
  }
  std::error_code error;
  std::vector<std::filesystem::path> files;
  for (const auto& item : std::filesystem::directory_iterator(*records, error))
    if (item.path().extension() == ".csa") files.push_back(item.path());
  if (error) {
    std::fprintf(stderr, "tavum-selfplay: cannot read %s: %s\n", records->c_str(), error.message().c_str());
    return 1;
  }
  // In name order, so the file is the same wherever the folder lies.
  std::sort(files.begin(), files.end());
  std::string text;
  size_t used = 0, written = 0;
  for (const auto& file : files) {
    const std::vector<std::byte> bytes = read_file(file.string());
    const std::vector<std::string> found =
        record_positions(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                         static_cast<int>(*every));
    for (const std::string& line : found)
      text += line + '\n';
    used += found.empty() ? 0u : 1u;
    written += found.size();
  }
  std::fprintf(stderr, "tavum-selfplay: %zu positions from %zu of %zu CSA records\n", written, used,
               files.size());
  // An existing list is not replaced by an empty one.
  if (written == 0) return 1;
  std::ofstream lines(*out, std::ios::trunc);
  lines << text;
  lines.close();
  if (!lines) {
    std::fprintf(stderr, "tavum-selfplay: writing %s failed\n", out->c_str());
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  const std::optional<Arguments> args = parse(argc, argv);
  if (!args || (mode != "play" && mode != "features" && mode != "unpack" && mode != "positions")) {
    std::fputs(USAGE, stderr);
    return 2;
  }
  if (mode == "positions") return positions(*args);
  if (mode == "unpack") return unpack(*args);
  return mode == "play" ? play(*args) : features(*args);
}
