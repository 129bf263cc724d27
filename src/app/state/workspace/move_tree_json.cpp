// The sealed converters of move_tree.hpp's types (tavum_json/sealed.hpp). A tree's compact text uses
// the nodes' text where the snapshot carries it.
#include "src/app/state/workspace/move_tree.hpp"

#include <algorithm>
#include <cstdint>
#include <future>
#include <span>
#include <string_view>
#include <thread>
#include <vector>

#include "tavum_json/json.hpp"

namespace tavum::app::state::workspace {

namespace {

struct SortedEntry {
  std::uint64_t head;  // the id's first eight bytes, big-endian, zeros past its end: ordered as the texts
  const MoveTreeSnapshot::Nodes::value_type* entry;
};

// From this many nodes the entries are written in pieces on threads of their own; below it one
// thread writes them faster than threads start.
constexpr std::size_t kNodesWrittenInPieces = 20'000;
constexpr std::size_t kMostPieces = 4;

// The entries' object `{"id":{...},...}`, as the map's converter writes it.
std::string written_object(std::span<const SortedEntry> entries) {
  json::detail::TextWriter writer(false);
  writer.begin_object();
  for (const SortedEntry& entry : entries) {
    writer.key(entry.entry->first.text());
    (void)json::detail::Codec<SimpleTreeNode>::write(writer, entry.entry->second);
  }
  writer.end_object();
  return writer.take();
}

}  // namespace

// The text the map's own converter writes (the entries in their ids' order), sorted on each id's first
// eight bytes kept beside its entry: the converter compares ids through their entries, three pointers
// away in a long record's scattered nodes, and that sort was a third of writing a hundred thousand.
// A long tree's members are written in pieces side by side (writing them was two fifths of building
// and writing a hundred thousand) and joined as the one writer would have written them.
std::shared_ptr<const std::string> MoveTreeSnapshot::write_nodes(const Nodes& nodes) {
  std::vector<SortedEntry> entries;
  entries.reserve(nodes.size());
  for (const auto& entry : nodes) {
    const std::string_view id = entry.first.text();
    std::uint64_t head = 0;
    for (std::size_t i = 0; i < sizeof head; ++i) {
      head = (head << 8) | (i < id.size() ? static_cast<unsigned char>(id[i]) : 0u);
    }
    entries.push_back(SortedEntry{head, &entry});
  }
  std::sort(entries.begin(), entries.end(), [](const SortedEntry& a, const SortedEntry& b) {
    if (a.head != b.head) return a.head < b.head;
    return a.entry->first.text() < b.entry->first.text();
  });
  const std::size_t pieces =
      entries.size() < kNodesWrittenInPieces
          ? 1
          : std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kMostPieces);
  const std::span<const SortedEntry> all(entries);
  const std::size_t per_piece = (entries.size() + pieces - 1) / pieces;
  std::vector<std::future<std::string>> others;
  for (std::size_t piece = 1; piece < pieces && piece * per_piece < entries.size(); ++piece) {
    const auto part = all.subspan(piece * per_piece, std::min(per_piece, entries.size() - piece * per_piece));
    others.push_back(std::async(std::launch::async, [part] { return written_object(part); }));
  }
  // The first piece's object, each later one's members joined into it: one piece (a tree of the usual
  // size) is the text as written, not copied again.
  std::string text = written_object(all.first(std::min(per_piece, entries.size())));
  std::vector<std::string> later;
  for (auto& other : others) later.push_back(other.get());
  std::size_t length = text.size();
  for (const std::string& piece : later) length += piece.size() - 1;  // its '{' gone, a ',' before it
  text.reserve(length);
  for (const std::string& piece : later) {
    text.pop_back();  // the '}' the next piece's members go before
    text += ',';
    text.append(piece, 1);
  }
  return std::make_shared<const std::string>(std::move(text));
}

}  // namespace tavum::app::state::workspace

TAVUM_JSON_SEAL(tavum::app::state::workspace::SimpleTreeNode);

bool tavum::json::Sealed<tavum::app::state::workspace::MoveTreeSnapshot>::write(
    ::tavum::json::detail::TextWriter& writer, const tavum::app::state::workspace::MoveTreeSnapshot& value) {
  using Tree = tavum::app::state::workspace::MoveTreeSnapshot;
  using ::tavum::json::detail::Codec;
  if (!writer.is_compact() || !value.nodes_text) return ::tavum::json::detail::Converters<Tree>::write(writer, value);
  writer.begin_object();
  writer.key("root_id");
  if (!Codec<tavum::shogi::kifu::NodeId>::write(writer, value.root_id)) return false;
  writer.key("nodes");
  writer.compact_value(value.nodes_text);
  writer.key("current_id");
  if (!Codec<tavum::shogi::kifu::NodeId>::write(writer, value.current_id)) return false;
  writer.end_object();
  return true;
}
TAVUM_JSON_SEAL_BUT_TEXT_WRITE(tavum::app::state::workspace::MoveTreeSnapshot);
