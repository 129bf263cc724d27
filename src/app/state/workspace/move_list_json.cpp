// The sealed converters of move_list.hpp's types (tavum_json/sealed.hpp). A list's compact text uses
// the items' text where the list carries it.
#include "src/app/state/workspace/move_list.hpp"
#include "tavum_json/json.hpp"

namespace tavum::app::state::workspace {

std::shared_ptr<const std::string> MoveListSnapshot::write_items(const std::vector<MoveListItem>& items) {
  json::detail::TextWriter writer(false);
  // Goes through the vector's own codec, so the stored text follows the items' converters.
  json::detail::Codec<std::vector<MoveListItem>>::write(writer, items);
  return std::make_shared<const std::string>(writer.take());
}

}  // namespace tavum::app::state::workspace

TAVUM_JSON_SEAL(tavum::app::state::workspace::MoveListItem);

bool tavum::json::Sealed<tavum::app::state::workspace::MoveListSnapshot>::write(
    ::tavum::json::detail::TextWriter& writer, const tavum::app::state::workspace::MoveListSnapshot& value) {
  using List = tavum::app::state::workspace::MoveListSnapshot;
  // The stored text is used only when the writer is compact and the list carries one; otherwise
  // the general converter writes the list from its fields.
  if (!writer.is_compact() || !value.items_text) return ::tavum::json::detail::Converters<List>::write(writer, value);
  // The two keys are written by hand here, so they must match the names and order given in
  // `describe` for the list.
  writer.begin_object();
  writer.key("items");
  // Puts in the stored text without looking at `value.items`; text left over from earlier items
  // would be written as it stands.
  writer.compact_value(value.items_text);
  writer.key("current_index");
  if (!::tavum::json::detail::Codec<::tavum::json::usize>::write(writer, value.current_index)) return false;
  writer.end_object();
  return true;
}
TAVUM_JSON_SEAL_BUT_TEXT_WRITE(tavum::app::state::workspace::MoveListSnapshot);
