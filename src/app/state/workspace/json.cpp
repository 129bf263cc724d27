// JSON text of the workspace types for the interface, from the descriptions beside each type.
#include "shogi/json.hpp"

#include <fmt/format.h>

#include <cstdio>
#include <cstdlib>

#include "src/app/state/workspace/workspace_snapshot.hpp"
#include "tavum_json/json.hpp"

#include "tavum_log/fatal.hpp"

namespace json = tavum::json;

namespace tavum::app::state::workspace {

namespace {

template <class T>
std::string write(const T& value) {
  auto text = json::serialize(value);
  // The writers fail only for paths that are not UTF-8, and these types hold no path.
  if (!text) tavum::log::fatal("tavum_lib::app::state::workspace", "workspace JSON: {}", text.error().text());
  return std::move(*text);
}

}  // namespace

std::string to_json(const WorkspaceSnapshot& snapshot) {
  return write(snapshot);
}
std::size_t json_size(const WorkspaceSnapshot& snapshot) {
  auto size = json::serialized_size(snapshot);
  if (!size) tavum::log::fatal("tavum_lib::app::state::workspace", "workspace JSON: {}", size.error().text());
  return *size;
}
std::string to_json(const Board& board) {
  return write(board);
}
std::string to_json(const MoveListSnapshot& move_list) {
  return write(move_list);
}
std::string to_json(const MoveTreeSnapshot& move_tree) {
  return write(move_tree);
}
std::string to_json(const BoardError& error) {
  return write(error);
}
std::string to_json(const WorkspaceError& error) {
  return write(error);
}
std::string to_json(NavigationAnimationMode mode) {
  return write(mode);
}

}  // namespace tavum::app::state::workspace
