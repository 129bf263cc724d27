#include <algorithm>
#include <utility>

#include "src/app/commands/dispatcher.hpp"
#include "src/app/commands/command_names.hpp"

namespace tavum::app::commands {

namespace {

struct Entry {
  std::string_view name;
  std::size_t index;
};

// Sorted by length, then by bytes: a name of a length no command has is refused after one
// comparison, and the rest is a binary search among a few candidates, without allocating.
constexpr std::array<Entry, kCommandNames.size()> sorted_names() {
  std::array<Entry, kCommandNames.size()> entries{};
  for (std::size_t i = 0; i < kCommandNames.size(); ++i) entries[i] = {kCommandNames[i], i};
  std::ranges::sort(entries, [](const Entry& a, const Entry& b) {
    return a.name.size() != b.name.size() ? a.name.size() < b.name.size() : a.name < b.name;
  });
  return entries;
}

constexpr std::array<Entry, kCommandNames.size()> kSorted = sorted_names();

}  // namespace

std::optional<std::size_t> command_index(std::string_view name) {
  if (name.size() < kSorted.front().name.size() || name.size() > kSorted.back().name.size()) return std::nullopt;
  const auto* found = std::ranges::lower_bound(kSorted, name, [](std::string_view a, std::string_view b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  }, &Entry::name);
  if (found == kSorted.end() || found->name != name) return std::nullopt;
  return found->index;
}

}  // namespace tavum::app::commands
