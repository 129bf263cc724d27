// The answer of a command whose settings save failed. The change stays in memory and the event is
// still sent; the user learns that the file on disk is behind:
//
//   auto saved = co_await store::save_to_store_async(runtime, plugin, store::kBoardDesignStore, copy, revision);
//   if (!saved) co_return std::unexpected(save_failure(store::kBoardDesignStore, saved.error()));
//   // {"Io": "「board_design.json」を保存できませんでした"}
#pragma once

#include "src/app/commands/internal/app_error.hpp"
#include "src/app/store/store_file.hpp"

namespace tavum::app::commands::internal {

// The store logs a file it could not open or write; a value without a JSON form is logged here at
// Warn, since the store leaves that to its caller.
AppError save_failure(const store::StoreFile& store_file, const store::SaveError& error);

}  // namespace tavum::app::commands::internal
