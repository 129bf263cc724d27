// The sealed converters of move_tree.hpp's types (tavum_json/sealed.hpp). A tree's compact text uses
// the nodes' text where the snapshot carries it.
#include "src/app/state/workspace/move_tree.hpp"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <vector>

#include "tavum_json/json.hpp"

namespace tavum::app::state::workspace {

// The text the map's own converter writes (the entries in their ids' order), sorted on each id's first
// eight bytes kept beside its entry: the converter compares ids through their entries, three pointers
// away in a long record's scattered nodes, and that sort was a third of writing a hundred thousand.
std::shared_ptr<const std::string> MoveTreeSnapshot::write_nodes(const Nodes& nodes) {
  struct Entry {
    std::uint64_t head;  // the id's first eight bytes, big-endian, zeros past its end: ordered as the texts
    const Nodes::value_type* entry;
  };
  std::vector<Entry> entries;
  entries.reserve(nodes.size());
  for (const auto& entry : nodes) {
    const std::string_view id = entry.first.text();
    std::uint64_t head = 0;
    for (std::size_t i = 0; i < sizeof head; ++i) {
      head = (head << 8) | (i < id.size() ? static_cast<unsigned char>(id[i]) : 0u);
    }
    entries.push_back(Entry{head, &entry});
  }
  std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
    if (a.head != b.head) return a.head < b.head;
    return a.entry->first.text() < b.entry->first.text();
  });
  json::detail::TextWriter writer(false);
  writer.begin_object();
  for (const Entry& entry : entries) {
    writer.key(entry.entry->first.text());
    (void)json::detail::Codec<SimpleTreeNode>::write(writer, entry.entry->second);
  }
  writer.end_object();
  return std::make_shared<const std::string>(writer.take());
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
