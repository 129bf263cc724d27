// The record's JSON text, written and read by the JSON layer from the types' descriptions. The tree is
// stored flat (a map of nodes keyed by id), so a record of any length nests only a few levels deep and
// reads and writes with a small stack.
#include "src/record/kifu/json.hpp"

#include <utility>

#include "src/record/kifu/kifu.hpp"
#include "tavum_json/json.hpp"

namespace tavum::shogi::kifu {

template <typename T>
std::string to_json(const T& value) {
  // None of these types holds a path, the one thing a write can fail on.
  return std::move(*tavum::json::serialize(value));
}

template <typename T>
std::expected<T, std::string> from_json(std::string_view text) {
  auto value = tavum::json::deserialize<T>(text, tavum::json::TextErrors::Document);
  if (!value) return std::unexpected(value.error().text());
  return std::move(*value);
}

#define TAVUM_KIFU_JSON(T)                   \
  template std::string to_json<T>(const T&); \
  template std::expected<T, std::string> from_json<T>(std::string_view);

TAVUM_KIFU_JSON(KifuTime)
TAVUM_KIFU_JSON(GameResult)
TAVUM_KIFU_JSON(GameEndReason)
TAVUM_KIFU_JSON(GameEnd)
TAVUM_KIFU_JSON(KifuAction)
TAVUM_KIFU_JSON(KifuNode)
TAVUM_KIFU_JSON(RawStartPosition)
TAVUM_KIFU_JSON(KingDisplaySetting)
TAVUM_KIFU_JSON(GameInfo)
TAVUM_KIFU_JSON(Handicap)
TAVUM_KIFU_JSON(TimeControl)
TAVUM_KIFU_JSON(ImpasseRule)
TAVUM_KIFU_JSON(GameRules)
TAVUM_KIFU_JSON(ReviewAnalysis)
TAVUM_KIFU_JSON(GameSideAnalysis)
TAVUM_KIFU_JSON(NodeAnalysis)
TAVUM_KIFU_JSON(RawKifu)
TAVUM_KIFU_JSON(usi::SearchInfo)
#undef TAVUM_KIFU_JSON

template std::expected<BoardPreset, std::string> from_json<BoardPreset>(std::string_view);

std::string Kifu::serialize() const {
  // The stored form is RawKifu's, written straight from the record's fields without copying the tree.
  namespace json = tavum::json;
  return std::move(*json::serialize_fields(
      json::named("start_position", start_position_), json::named("nodes", nodes_),
      json::named("king_display", king_display_), json::named("game_rules", game_rules_),
      json::named("game_info", game_info_), json::named("comment", comment_),
      json::named("node_analyses", node_analyses_)));
}

std::expected<Kifu, std::string> Kifu::from_json(std::string_view text) {
  auto raw = kifu::from_json<RawKifu>(text);
  if (!raw) return std::unexpected(std::move(raw.error()));
  auto kifu = try_from_raw(std::move(*raw));
  if (!kifu) return std::unexpected(kifu.error().message());
  return std::move(*kifu);
}

}  // namespace tavum::shogi::kifu
