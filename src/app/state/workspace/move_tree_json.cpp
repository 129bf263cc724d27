// The sealed converters of move_tree.hpp's types (tavum_json/sealed.hpp). A tree's compact text uses
// the nodes' text where the snapshot carries it.
#include "src/app/state/workspace/move_tree.hpp"
#include "tavum_json/json.hpp"

namespace tavum::app::state::workspace {

std::shared_ptr<const std::string> MoveTreeSnapshot::write_nodes(const Nodes& nodes) {
  json::detail::TextWriter writer(false);
  json::detail::Codec<Nodes>::write(writer, nodes);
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
