/*
 * Makes fresh node ids from kernel randomness and turns the record's enumerations into fixed text.
 * The name and preset lookups return views of static storage, so callers may keep them without
 * copying.
 */
#include "src/shogi/kifu/types.hpp"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace tavum::shogi::kifu {
namespace {

std::array<std::uint8_t, 16> random_bytes() {
  std::array<std::uint8_t, 16> bytes{};
  std::size_t filled = 0;
  // getrandom may deliver fewer bytes than asked, so each pass resumes at the first unfilled byte.
  while (filled < bytes.size()) {
    const ssize_t got = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (got < 0) {
      // A signal interrupted the call before it wrote anything; filled is unchanged, so the retry
      // loses nothing.
      if (errno == EINTR) continue;
      // Without the random source no id can be made unique; nothing sensible can continue.
      std::fputs("NodeId: the operating system's random source failed\n", stderr);
      std::abort();
    }
    filled += static_cast<std::size_t>(got);
  }
  return bytes;
}

}  // namespace

NodeId NodeId::generate() {
  auto bytes = random_bytes();
  // Keeps the random low half and fixes the high half: 0xA7 becomes 0x47.
  bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
  bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // variant 10xx
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(36);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Hyphens before these bytes give groups of 8-4-4-4-12 digits, 36 characters in all.
    if (i == 4 || i == 6 || i == 8 || i == 10) text.push_back('-');
    text.push_back(kHex[bytes[i] >> 4]);
    text.push_back(kHex[bytes[i] & 0x0F]);
  }
  return NodeId(std::move(text));
}

}  // namespace tavum::shogi::kifu

namespace tavum::shogi::kifu {

std::string_view game_end_reason_name(GameEndReason reason) {
  // Indexed by enumerator value, so the order must match the enum: Sennichite is 5 and picks the
  // sixth name.
  static constexpr std::string_view kNames[kGameEndReasonCount] = {
      "Resign",  "TimeUp",          "IllegalMove",    "Checkmate",  "DeclarationWin", "Sennichite",
      "Jishogi", "DrawByAgreement", "OuteSennichite", "ForfeitWin", "Aborted",        "EngineFailed"};
  return kNames[static_cast<std::size_t>(reason)];
}

std::string_view handicap_name(Handicap handicap) {
  // Must follow the order of Handicap; inserting an enumerator without its name here shifts the
  // later ones.
  static constexpr std::string_view kNames[kHandicapCount] = {
      "Hirate",    "DroppedKY", "DroppedKYR", "DroppedKA", "DroppedHI", "DroppedHIKY",
      "Dropped2",  "Dropped3",  "Dropped4",   "Dropped5",  "Dropped5L", "Dropped6",
      "Dropped7L", "Dropped7R", "Dropped8",   "Dropped10", "Other"};
  return kNames[static_cast<std::size_t>(handicap)];
}

std::string_view board_preset_sfen(BoardPreset preset) {
  switch (preset) {
    case BoardPreset::Empty:
      return "9/9/9/9/9/9/9/9/9 b - 1";
    case BoardPreset::Tsume:
      return "9/9/9/9/9/9/9/9/9 b 2r2b4g4s4n4l18p 1";
  }
  // Reached only by a value outside the enumerators.
  return {};
}

}  // namespace tavum::shogi::kifu
