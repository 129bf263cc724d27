/*
 * Packs the records of a game into the compact form and rebuilds them from it. append_game_record
 * writes the fields and read_game_records takes them apart in the same order, so a change to one
 * needs the same change in the other. The reader checks sizes, results and flags but knows nothing
 * of the rules of play. replay does: it plays the moves from the opening and so recovers the
 * positions, plies and results that are not stored for each move.
 */
#include "game_record.hpp"

#include <algorithm>
#include <cstring>
#include <deque>

#include "movegen.hpp"

namespace engine::training {
namespace {

// Low byte first whatever the host's byte order: 0x1234 is stored as 34 12.
void put_u16(std::vector<std::byte>& out, uint16_t v) {
  out.push_back(std::byte(v & 0xff));
  out.push_back(std::byte(v >> 8));
}

// A cursor over the bytes whose reads do not check for the end: call has() for the full size
// first. While that is kept, at_ cannot pass the size and the subtraction in has() cannot wrap.
class GameReader {
 public:
  explicit GameReader(std::span<const std::byte> bytes) : bytes_(bytes) {}
  size_t at() const { return at_; }
  bool has(size_t n) const { return bytes_.size() - at_ >= n; }
  uint16_t u16() {
    const uint16_t v = static_cast<uint16_t>(std::to_integer<uint16_t>(bytes_[at_]) |
                                             (std::to_integer<uint16_t>(bytes_[at_ + 1]) << 8));
    at_ += 2;
    return v;
  }
  uint8_t u8() { return std::to_integer<uint8_t>(bytes_[at_++]); }
  std::string text(size_t n) {
    std::string s(reinterpret_cast<const char*>(bytes_.data() + at_), n);
    at_ += n;
    return s;
  }

 private:
  std::span<const std::byte> bytes_;
  size_t at_ = 0;
};

}  // namespace

std::vector<std::byte> games_file_header() {
  const auto* p = reinterpret_cast<const std::byte*>(GAMES_MAGIC.data());
  return {p, p + GAMES_MAGIC.size()};
}

bool is_games_file(std::span<const std::byte> bytes) {
  return bytes.size() >= GAMES_MAGIC.size() && std::memcmp(bytes.data(), GAMES_MAGIC.data(), GAMES_MAGIC.size()) == 0;
}

// The text length and the record count are stored in 16 bits, so each must be at most 65535.
void append_game_record(std::vector<std::byte>& out, const Opening& opening, const std::vector<TrainingRecord>& records) {
  const std::string text = opening_text(opening);
  put_u16(out, static_cast<uint16_t>(text.size()));
  const auto* chars = reinterpret_cast<const std::byte*>(text.data());
  out.insert(out.end(), chars, chars + text.size());
  put_u16(out, static_cast<uint16_t>(records.size()));
  // Only the first result is kept, as the later ones follow by changing sign. A game without
  // records stores 0.
  out.push_back(std::byte(static_cast<uint8_t>(records.empty() ? 0 : records.front().result)));
  for (const TrainingRecord& r : records) put_u16(out, r.move);
  for (const TrainingRecord& r : records) out.push_back(std::byte(r.flags & NOT_LABELLED ? 1 : 0));
  // Scores 120, -115, 130 are stored as 120, 5, 15. `previous` holds the score itself, not the
  // sum, and unsigned 16-bit arithmetic wraps, so even extreme scores come back exactly.
  uint16_t previous = 0;
  for (const TrainingRecord& r : records) {
    const auto score = static_cast<uint16_t>(r.score);
    put_u16(out, static_cast<uint16_t>(score + previous));
    previous = score;
  }
}

std::expected<GameRecords, std::string> read_game_records(std::span<const std::byte> bytes) {
  if (!is_games_file(bytes)) return std::unexpected("not a file of game records (no TVGAMES1 header)");
  GameRecords out;
  GameReader in(bytes.subspan(GAMES_MAGIC.size()));
  out.whole_bytes = GAMES_MAGIC.size();
  while (in.has(2)) {
    const size_t length = in.u16();
    // The text, then two bytes of count and one of result.
    if (!in.has(length + 3)) break;
    GameRecord game;
    game.opening = in.text(length);
    const size_t count = in.u16();
    game.first_result = static_cast<int8_t>(in.u8());
    if (game.first_result < -1 || game.first_result > 1)
      return std::unexpected("game " + std::to_string(out.games.size()) + ": result " +
                             std::to_string(game.first_result) + " out of range");
    // Five bytes a position: two for the move, one for the flags, two for the score. With this
    // checked once, the loops below need no checks.
    if (!in.has(count * 5)) break;
    for (size_t i = 0; i < count; ++i) game.moves.push_back(in.u16());
    for (size_t i = 0; i < count; ++i) {
      game.flags.push_back(in.u8());
      if (game.flags.back() > 1)
        return std::unexpected("game " + std::to_string(out.games.size()) + ": unknown flags");
    }
    // Undoes the sums: 120, 5, 15 give 120, then 5 - 120 = -115, then 15 + 115 = 130.
    uint16_t previous = 0;
    for (size_t i = 0; i < count; ++i) {
      const auto score = static_cast<uint16_t>(in.u16() - previous);
      game.scores.push_back(static_cast<int16_t>(score));
      previous = score;
    }
    out.games.push_back(std::move(game));
    // Moves on only after a complete game, so leaving the loop early keeps the start of the torn
    // one. The reader counts from after the header, hence the addition.
    out.whole_bytes = GAMES_MAGIC.size() + in.at();
  }
  return out;
}

// Needs `moves`, `flags` and `scores` of equal length, as read_game_records makes them.
std::expected<std::vector<TrainingRecord>, std::string> replay(const GameRecord& game) {
  const Opening opening = opening_from_text(game.opening);
  // A deque, because growing it at the end leaves the earlier states at their addresses while the
  // position is played on.
  std::deque<StateInfo> states(1);
  Position pos;
  if (!set_up_opening(opening, pos, states)) return std::unexpected("the opening does not read: " + game.opening);
  std::vector<TrainingRecord> records;
  records.reserve(game.moves.size());
  int8_t result = game.first_result;
  for (size_t i = 0; i < game.moves.size(); ++i) {
    TrainingRecord r;
    (void)pos.to_packed_sfen(r.position);
    r.score = game.scores[i];
    r.move = game.moves[i];
    r.game_ply = static_cast<uint16_t>(std::clamp(pos.game_ply, 0, 65535));
    r.result = result;
    r.flags = game.flags[i] ? NOT_LABELLED : 0;
    records.push_back(r);
    // The side to move alternates, so a first result of 1 gives 1, -1, 1 and so on.
    result = static_cast<int8_t>(-result);
    if (i + 1 == game.moves.size()) break;  // the last move need not be played out
    // The 16-bit move is completed from the position it is played in, so this has to come before
    // do_move.
    const Move m = pos.to_move(static_cast<Move16>(game.moves[i]));
    MoveList legal;
    legal.last = generate<GenKind::LEGAL>(pos, legal.moves);
    if (m == MOVE_NONE || std::find(legal.begin(), legal.end(), m) == legal.end())
      return std::unexpected("move " + std::to_string(i + 1) + " of " + game.opening + " is not legal");
    // The new state must exist before the call below, which fills the last one.
    states.emplace_back();
    pos.do_move(m, states.back(), pos.gives_check(m));
  }
  return records;
}

}  // namespace engine::training
