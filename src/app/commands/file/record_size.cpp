/*
 * Turns an imported record into the workspace to show, measuring its snapshot only when the text
 * is long enough to matter, and logs a refusal in bytes while telling the user in MiB.
 */
#include "src/app/commands/file/record_size.hpp"

#include <fmt/format.h>

#include "src/app/state/workspace/legal/legal_workspace.hpp"
#include "src/app/state/workspace/workspace_snapshot.hpp"
#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"

namespace tavum::app::commands::file {

// A path that ends in a separator has no filename, so "/" is shown whole.
std::string record_file_subject(const std::filesystem::path& path) {
  const std::string name = path.filename().empty() ? path.string() : path.filename().string();
  return "「" + name + "」";
}

std::expected<state::workspace::LegalWorkspace, AppError> workspace_to_show(shogi::kifu::Kifu kifu,
                                                                           std::size_t text_bytes,
                                                                           std::string_view subject,
                                                                           std::size_t max_snapshot_bytes) {
  // The record is moved in before measuring, so the workspace that is measured is the very one
  // returned.
  auto workspace = state::workspace::LegalWorkspace::create(std::move(kifu), /*is_flipped=*/false);
  if (text_bytes < kMeasuredRecordTextBytes) return workspace;
  const std::size_t snapshot_bytes = workspace.snapshot_json_size();
  // A snapshot of exactly the bound is still shown.
  if (snapshot_bytes <= max_snapshot_bytes) return workspace;
  log::error("tavum_lib::app::commands::file", "Refused to show {}: its snapshot takes {} bytes, over {}",
             json::debug_text(std::string(subject)), snapshot_bytes, max_snapshot_bytes);
  // Whole MiB, rounded down: the default bound reads as 40, and one below 1 MiB as 0.
  return std::unexpected(AppError(AppError::Io{fmt::format("{}は大きすぎるため表示できません（表示データが{} MiBを超えます）",
                                                           subject, max_snapshot_bytes / (1024 * 1024))}));
}

}  // namespace tavum::app::commands::file
