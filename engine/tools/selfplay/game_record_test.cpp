/*
 * Plays a few short games once, packs them into one file in memory and checks what comes back from
 * it. Reading and replaying must give the very records the player produced, and the same trainer
 * rows. Other tests cut or alter copies of those bytes, or alter a parsed game, to see that torn
 * ends are dropped and bad fields refused. The played games are shared and constant, so a test
 * that needs damage makes its own copy.
 */
#include "game_record.hpp"

#include <gtest/gtest.h>

#include <filesystem>

#include "trainer_rows.hpp"

namespace engine::training {
namespace {

// Games as the player writes them, with every kind of move: best, near the best and random.
SelfPlaySettings diverse_settings() {
  SelfPlaySettings s;
  // The setting wants the folder, while the build gives the path of the network file in it.
  s.eval_dir = std::filesystem::path(TAVUM_TEST_NETWORK).parent_path().string();
  s.nodes = 200;
  // Fixed, because a later test plays one of these games again and expects equal records.
  s.seed = 11;
  s.max_plies = 40;
  s.diverse_until_ply = 200;
  s.random_move_per_mille = 150;
  s.near_best_per_mille = 300;
  s.near_best_margin = 200;
  return s;
}

// openings[i] and records[i] belong to the same game, and `file` holds the games in that order
// after the header.
struct PlayedGames {
  std::vector<Opening> openings;
  std::vector<std::vector<TrainingRecord>> records;
  std::vector<std::byte> file = games_file_header();
};

// Played on the first call only, then shared by the tests of this process, since playing is the
// slow part.
const PlayedGames& played_games() {
  static const PlayedGames games = [] {
    PlayedGames g;
    const SelfPlaySettings settings = diverse_settings();
    SelfPlayer player(settings);
    for (uint64_t n = 0; n < 4; ++n) {
      g.openings.push_back(opening_of(settings, n));
      g.records.push_back(player.play(g.openings.back()));
      append_game_record(g.file, g.openings.back(), g.records.back());
    }
    // A game that never reached a move of the engine's keeps its place (and the numbering).
    g.openings.push_back(Opening{"not a position", {}, 0});
    // No records, so only the opening, a count of 0 and a result of 0 are written.
    g.records.emplace_back();
    append_game_record(g.file, g.openings.back(), g.records.back());
    return g;
  }();
  return games;
}

TEST(GameRecords, ReplayGivesBackTheRecordsAndTheTrainerRowsAsPlayed) {
  const PlayedGames& played = played_games();
  const auto read = read_game_records(played.file);
  ASSERT_TRUE(read.has_value()) << read.error();
  EXPECT_EQ(read->whole_bytes, played.file.size());
  ASSERT_EQ(read->games.size(), played.records.size());
  size_t unlabelled = 0, positions = 0;
  // Stops before the last game, whose opening is not a position and could not be replayed.
  for (size_t g = 0; g + 1 < played.records.size(); ++g) {
    const auto again = replay(read->games[g]);
    ASSERT_TRUE(again.has_value()) << again.error();
    ASSERT_EQ(*again, played.records[g]) << "game " << g;
    for (size_t i = 0; i < again->size(); ++i) {
      for (Positions which : {Positions::NotInCheck, Positions::QuietOnly}) {
        const auto a = trainer_row((*again)[i], which), b = trainer_row(played.records[g][i], which);
        // Both must give a row or neither; the bytes can be compared only when there is one.
        ASSERT_EQ(a.has_value(), b.has_value());
        if (a) {
          EXPECT_EQ(a->bytes, b->bytes);
        }
      }
      unlabelled += ((*again)[i].flags & NOT_LABELLED) ? 1u : 0u;
      ++positions;
    }
  }
  // The diversity is there, and a random move's position gives the trainer nothing.
  EXPECT_GT(unlabelled, 0u);
  // An upper bound too, so that labelled positions stay the larger part of the games.
  EXPECT_LT(unlabelled, positions / 2);
  for (const auto& game : played.records)
    for (const TrainingRecord& r : game)
      if (r.flags & NOT_LABELLED) {
        EXPECT_EQ(r.score, 0);
        EXPECT_FALSE(trainer_row(r, Positions::NotInCheck).has_value());
      }
  EXPECT_TRUE(read->games.back().moves.empty());
}

TEST(GameRecords, TheSameSeedPlaysTheSameDiverseGames) {
  const SelfPlaySettings settings = diverse_settings();
  // A new player starts directly with the third game, which the shared player reached after two
  // others. Equal records show that a game depends on its settings and number, not on the games
  // played before it.
  SelfPlayer player(settings);
  const std::vector<TrainingRecord> again = player.play(opening_of(settings, 2));
  EXPECT_EQ(again, played_games().records[2]);
}

TEST(GameRecords, ATornFileKeepsItsWholeGamesAndABrokenOneIsRefused) {
  const std::vector<std::byte>& file = played_games().file;
  const auto whole = read_game_records(file);
  ASSERT_TRUE(whole.has_value());
  // Cut anywhere inside the second game: one whole game, and the resume point where the second began.
  const auto one = read_game_records(std::span(file).first(GAMES_MAGIC.size() + 10));
  ASSERT_TRUE(one.has_value());
  // Ten bytes after the header hold the length and the start of the first opening, so no game is
  // whole and reading resumes right after the header.
  EXPECT_TRUE(one->games.empty());
  EXPECT_EQ(one->whole_bytes, GAMES_MAGIC.size());
  std::vector<std::byte> first_only = games_file_header();
  append_game_record(first_only, played_games().openings[0], played_games().records[0]);
  // One byte is half a length field, three reach the first letter of the opening, and forty go
  // further into the second game.
  for (size_t cut : {size_t{1}, size_t{3}, size_t{40}}) {
    const auto torn = read_game_records(std::span(file).first(first_only.size() + cut));
    ASSERT_TRUE(torn.has_value());
    EXPECT_EQ(torn->games.size(), 1u) << cut;
    EXPECT_EQ(torn->whole_bytes, first_only.size()) << cut;
  }

  // `error` is a fragment that the message must contain, which shows that the refusal came from
  // the intended check.
  struct Broken {
    const char* name;
    std::vector<std::byte> bytes;
    const char* error;
  };
  // Without its first byte the file no longer begins with the magic text.
  std::vector<std::byte> no_header(file.begin() + 1, file.end());
  std::vector<std::byte> bad_result = first_only;
  // The result byte follows the opening's text and the position count.
  const std::string opening = opening_text(played_games().openings[0]);
  // With an opening of L bytes this is byte 8 + 2 + L + 2. The value 5 lies outside -1 to 1.
  bad_result[GAMES_MAGIC.size() + 2 + opening.size() + 2] = std::byte{5};
  std::vector<std::byte> bad_flags = first_only;
  // One byte past the result, then two for each move: the first flag byte. Only 0 and 1 are known
  // there.
  bad_flags[GAMES_MAGIC.size() + 2 + opening.size() + 3 + 2 * played_games().records[0].size()] = std::byte{2};
  const Broken cases[] = {
      {"no header", no_header, "TVGAMES1"},
      {"a result out of range", bad_result, "result"},
      {"unknown flags", bad_flags, "flags"},
  };
  for (const Broken& c : cases) {
    const auto read = read_game_records(c.bytes);
    ASSERT_FALSE(read.has_value()) << c.name;
    EXPECT_NE(read.error().find(c.error), std::string::npos) << c.name << ": " << read.error();
  }
}

TEST(GameRecords, AGameThatDoesNotReplayIsRefused) {
  const auto read = read_game_records(played_games().file);
  ASSERT_TRUE(read.has_value());
  GameRecord illegal = read->games[0];
  // replay does not play the last move, so the altered first move is tested only if another
  // follows it.
  ASSERT_GE(illegal.moves.size(), 2u);
  illegal.moves[0] = make_move16(SQ_11, SQ_99);
  EXPECT_FALSE(replay(illegal).has_value());
  GameRecord unreadable = read->games[0];
  // Only two of the nine ranks are given.
  unreadable.opening = "lnsgkgsnl/9 b - 1";
  EXPECT_FALSE(replay(unreadable).has_value());
}

// The third case has a piece in hand and a drop, so the hand field and the `*` must survive as
// well.
TEST(OpeningText, ReadsBackAsTheSameOpening) {
  const Opening cases[] = {
      {std::string(START_SFEN), {}, 0},
      {std::string(START_SFEN), {"7g7f", "3c3d"}, 0},
      {"4k4/9/4g4/9/4p4/9/9/9/4K4 b R 1", {"R*5b"}, 0},
  };
  for (const Opening& o : cases) {
    const Opening back = opening_from_text(opening_text(o));
    EXPECT_EQ(back.sfen, o.sfen);
    EXPECT_EQ(back.moves, o.moves);
  }
  // Openings may also be written the USI way: `startpos` stands for the full starting SFEN, and a
  // leading `sfen` does not disturb the reading of the moves.
  EXPECT_EQ(opening_from_text("startpos moves 7g7f").sfen, std::string(START_SFEN));
  EXPECT_EQ(opening_from_text("sfen 4k4/9/9/9/9/9/9/9/4K4 b - 1 moves 5i5h").moves, std::vector<std::string>{"5i5h"});
}

}  // namespace
}  // namespace engine::training
