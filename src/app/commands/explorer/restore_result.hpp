// The answer of restoring the working folder kept in "explorer.json" when the interface starts.
//
//   RestoreWorkingFolderResult{false, std::filesystem::path("/gone")};
//   // {"restored":false,"failed_path":"/gone"}
#pragma once

#include <filesystem>
#include <optional>

#include "tavum_json/describe.hpp"

namespace tavum::app::commands::explorer {

struct RestoreWorkingFolderResult {
  bool restored = false;
  std::optional<std::filesystem::path> failed_path;  // the kept folder that could not be opened

  friend bool operator==(const RestoreWorkingFolderResult&, const RestoreWorkingFolderResult&) = default;
};

inline auto describe(tavum::json::type_tag<RestoreWorkingFolderResult>) {
  namespace json = tavum::json;
  using R = RestoreWorkingFolderResult;
  return json::record<R>({"RestoreWorkingFolderResult", "tavum_lib::app::commands::explorer",
                          " 永続化された作業フォルダの復元結果"},
                         json::field("restored", &R::restored).documented(" 復元に成功したか"),
                         json::field("failed_path", &R::failed_path)
                             .documented(" 復元に失敗した場合のパス（存在しなかった等）"));
}

}  // namespace tavum::app::commands::explorer

// Converters compiled once, in restore_result_json.cpp (tavum_json/sealed.hpp).
TAVUM_JSON_SEALED(tavum::app::commands::explorer::RestoreWorkingFolderResult);
