// Whether an opened or pasted record can be shown: the interface receives the record's snapshot as
// one answer, and an answer has a bound, so a record whose snapshot would pass it is refused when it
// is opened or pasted, with a message, instead of being taken in and then never reaching the screen.
//
//   auto workspace = workspace_to_show(std::move(kifu), text.size(), record_file_subject(path));
//   if (!workspace) return workspace.error();
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

#include "src/app/commands/internal/app_error.hpp"
#include "src/app/state/workspace/legal/legal_workspace.hpp"
#include "src/record/kifu/kifu.hpp"

namespace tavum::app::commands::file {

// The largest snapshot of a record's workspace that is shown; the rest of the application's snapshot
// and the answer's frame fit beside it under the answer bound (48 MiB).
inline constexpr std::size_t kMaxRecordSnapshotBytes = 40u * 1024 * 1024;
// Below this much text a record's snapshot is far under the bound, and it is not measured.
inline constexpr std::size_t kMeasuredRecordTextBytes = 2u * 1024 * 1024;

// How the refusal names a pasted record.
inline constexpr std::string_view kClipboardRecordSubject = "クリップボードの棋譜";

// How the refusal names a record file: its name in corner brackets (the path where it has none).
std::string record_file_subject(const std::filesystem::path& path);

// The record's workspace, unflipped, or AppError::Io in the user's words for a record too large to
// show, naming the record as `subject`. `text_bytes` is the size of the record's text; records of
// less than kMeasuredRecordTextBytes pass unmeasured. A measured workspace keeps what its snapshot
// built (the move tree and the written lists): the interface's first read of a long record then finds
// them ready instead of building them a second time.
std::expected<state::workspace::LegalWorkspace, AppError> workspace_to_show(
    shogi::kifu::Kifu kifu, std::size_t text_bytes, std::string_view subject,
    std::size_t max_snapshot_bytes = kMaxRecordSnapshotBytes);

}  // namespace tavum::app::commands::file
