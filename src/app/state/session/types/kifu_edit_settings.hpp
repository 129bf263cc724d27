// The settings of the record-editing session. It has none yet; the record keeps its place in the
// session settings and in their JSON form ({}).
#pragma once

#include "tavum_json/describe.hpp"

namespace tavum::app::state::session::sessions::kifu_edit {

struct KifuEditSettings {
  friend bool operator==(const KifuEditSettings&, const KifuEditSettings&) = default;
};

inline auto describe(tavum::json::type_tag<KifuEditSettings>) {
  return tavum::json::record<KifuEditSettings>({"KifuEditSettings",
                                                "tavum_lib::app::state::session::sessions::kifu_edit",
                                                " 棋譜編集セッションの設定"});
}

}  // namespace tavum::app::state::session::sessions::kifu_edit

// Converters compiled once, in settings_json.cpp (tavum_json/sealed.hpp).
TAVUM_JSON_SEALED(tavum::app::state::session::sessions::kifu_edit::KifuEditSettings);
