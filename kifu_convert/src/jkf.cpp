/*
 * Gives the JKF enumerations their text names and gives records their copy, comparison and
 * destruction. Names are looked up by enumerator value in one direction and searched in the other,
 * both over the same tables. Variations can nest to any depth, since each entry may hold further
 * lines of entries, so the record operations walk them with a work list on the heap instead of
 * recursing. Copy assignment builds a copy and hands it to move assignment, which leaves the old
 * entries to the destructor.
 */
#include "kifu_convert/jkf.hpp"

#include <fmt/format.h>

#include <utility>

namespace kifu_convert {
namespace {

// The position of a name is the value of its enumerator, so these tables must follow the order of
// the enumerations. Too many names do not compile, but too few do and leave empty names at the
// end.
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

// Exact, case-sensitive search; the index of the match is the enumerator, so "KE" at index 2 gives
// Enum(2). Text that is not in the table gives nullopt.
template <typename Enum, std::size_t N>
std::optional<Enum> find_name(const std::array<std::string_view, N>& names, std::string_view text) {
  for (std::size_t i = 0; i < N; ++i) {
    if (names[i] == text) return static_cast<Enum>(i);
  }
  return std::nullopt;
}

}  // namespace

// The value indexes the table unchecked, here and in the overloads below, so it must be a real
// enumerator.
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

namespace {

// An entry without its variations: the part that copies and compares without recursion.
MoveFormat entry_without_forks(const MoveFormat& entry) {
  // Passing nullopt matters: copying `forks` here would copy every nested line through the
  // vectors' own constructors, which recurse.
  return MoveFormat{entry.move, entry.comments, entry.time, entry.special, std::nullopt};
}

// Compares variations only by presence and number. Their contents are left to operator==, which
// relies on the equal counts to index both sides. An absent `forks` differs from an empty one.
bool same_fields(const MoveFormat& a, const MoveFormat& b) {
  return a.move == b.move && a.comments == b.comments && a.time == b.time && a.special == b.special &&
         a.forks.has_value() == b.forks.has_value() && (!a.forks || a.forks->size() == b.forks->size());
}

std::vector<MoveFormat> copy_line(const std::vector<MoveFormat>& source) {
  std::vector<MoveFormat> copy;
  std::vector<std::pair<const std::vector<MoveFormat>*, std::vector<MoveFormat>*>> pending{{&source, &copy}};
  while (!pending.empty()) {
    // Taken by value, because pop_back destroys the pair.
    const auto [from, to] = pending.back();
    pending.pop_back();
    // With room for the whole line, emplace_back never relocates entries whose forks already have
    // pointers waiting in `pending`.
    to->reserve(from->size());
    for (const MoveFormat& entry : *from) {
      MoveFormat& copied = to->emplace_back(entry_without_forks(entry));
      if (!entry.forks) continue;
      // All the empty lines are created at once, so their addresses are final before they are
      // queued to be filled.
      copied.forks.emplace(entry.forks->size());
      for (std::size_t i = 0; i < entry.forks->size(); ++i)
        pending.emplace_back(&(*entry.forks)[i], &(*copied.forks)[i]);
    }
  }
  return copy;
}

}  // namespace

JsonKifuFormat::JsonKifuFormat(const JsonKifuFormat& other)
    : header(other.header), initial(other.initial), moves(copy_line(other.moves)) {}

JsonKifuFormat& JsonKifuFormat::operator=(const JsonKifuFormat& other) {
  if (this != &other) {
    // The copy is finished before anything in this record changes, so a failed allocation leaves
    // it as it was.
    JsonKifuFormat copy(other);
    *this = std::move(copy);
  }
  return *this;
}

JsonKifuFormat& JsonKifuFormat::operator=(JsonKifuFormat&& other) noexcept {
  // Without this test a self-move would hand the contents to `old` and lose them.
  if (this != &other) {
    // The old entries go with `old`, whose destructor takes them apart without recursion.
    JsonKifuFormat old(std::move(*this));
    header = std::move(other.header);
    initial = std::move(other.initial);
    moves = std::move(other.moves);
  }
  return *this;
}

bool operator==(const JsonKifuFormat& a, const JsonKifuFormat& b) {
  if (a.header != b.header || a.initial != b.initial) return false;
  std::vector<std::pair<const std::vector<MoveFormat>*, const std::vector<MoveFormat>*>> pending{
      {&a.moves, &b.moves}};
  while (!pending.empty()) {
    const auto [left, right] = pending.back();
    pending.pop_back();
    if (left->size() != right->size()) return false;
    for (std::size_t i = 0; i < left->size(); ++i) {
      const MoveFormat& x = (*left)[i];
      const MoveFormat& y = (*right)[i];
      // Must come before the forks are queued: it guarantees that y has as many as x.
      if (!same_fields(x, y)) return false;
      if (!x.forks) continue;
      for (std::size_t j = 0; j < x.forks->size(); ++j)
        pending.emplace_back(&(*x.forks)[j], &(*y.forks)[j]);
    }
  }
  return true;
}

JsonKifuFormat::~JsonKifuFormat() {
  // Variations are moved out onto a work list before their owners die, so each destructor that runs
  // sees at most one level of entries.
  std::vector<std::vector<MoveFormat>> pending;
  pending.push_back(std::move(moves));
  while (!pending.empty()) {
    // Moved into a local, since the pushes below may reallocate `pending`.
    std::vector<MoveFormat> line = std::move(pending.back());
    pending.pop_back();
    for (MoveFormat& entry : line) {
      if (!entry.forks) continue;
      for (std::vector<MoveFormat>& fork : *entry.forks)
        pending.push_back(std::move(fork));
      // Only emptied vectors are left in here, so this goes no deeper.
      entry.forks.reset();
    }
  }
}

}  // namespace kifu_convert
