#include "kifu_convert/jkf.hpp"

#include <fmt/format.h>

#include <utility>

namespace kifu_convert {
namespace {

constexpr std::array<std::string_view, kKindCount> kKindNames = {"FU", "KY", "KE", "GI", "KI", "KA", "HI",
                                                                 "OU", "TO", "NY", "NK", "NG", "UM", "RY"};
constexpr std::array<std::string_view, kRelativeCount> kRelativeNames = {
    "L", "C", "R", "U", "M", "D", "LU", "LM", "LD", "RU", "RM", "RD", "H"};
constexpr std::array<std::string_view, kSpecialCount> kSpecialNames = {
    "TORYO",   "CHUDAN", "SENNICHITE", "TIME_UP", "ILLEGAL_MOVE", "+ILLEGAL_ACTION", "-ILLEGAL_ACTION",
    "JISHOGI", "KACHI",  "HIKIWAKE",   "MATTA",   "TSUMI",        "FUZUMI",          "ERROR"};
constexpr std::array<std::string_view, kPresetCount> kPresetNames = {
    "HIRATE", "KY",  "KY_R", "KA",  "HI",  "HIKY", "2",  "3",    "4",
    "5",      "5_L", "6",    "7_L", "7_R", "8",    "10", "OTHER"};

template <typename Enum, std::size_t N>
std::optional<Enum> find_name(const std::array<std::string_view, N>& names, std::string_view text) {
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == text) return static_cast<Enum>(i);
  }
  return std::nullopt;
}

}  // namespace

std::string_view name(Kind kind) {
  return kKindNames[static_cast<std::size_t>(kind)];
}
std::string_view name(Relative relative) {
  return kRelativeNames[static_cast<std::size_t>(relative)];
}
std::string_view name(Special special) {
  return kSpecialNames[static_cast<std::size_t>(special)];
}
std::string_view name(Preset preset) {
  return kPresetNames[static_cast<std::size_t>(preset)];
}

std::optional<Kind> kind_from_name(std::string_view text) {
  return find_name<Kind>(kKindNames, text);
}
std::optional<Relative> relative_from_name(std::string_view text) {
  return find_name<Relative>(kRelativeNames, text);
}
std::optional<Special> special_from_name(std::string_view text) {
  return find_name<Special>(kSpecialNames, text);
}
std::optional<Preset> preset_from_name(std::string_view text) {
  return find_name<Preset>(kPresetNames, text);
}

std::string JkfReadError::to_string() const {
  return fmt::format("{} at line {} column {}", message, line, column);
}

JsonKifuFormat::~JsonKifuFormat() {
  // Variations are moved out onto a work list before their owners die, so each destructor that runs
  // sees at most one level of entries.
  std::vector<std::vector<MoveFormat>> pending;
  pending.push_back(std::move(moves));
  while (!pending.empty()) {
    std::vector<MoveFormat> line = std::move(pending.back());
    pending.pop_back();
    for (MoveFormat& entry : line) {
      if (!entry.forks) continue;
      for (std::vector<MoveFormat>& fork : *entry.forks)
        pending.push_back(std::move(fork));
      entry.forks.reset();
    }
  }
}

}  // namespace kifu_convert
