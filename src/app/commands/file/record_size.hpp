// Whether an opened record can be shown: the interface receives the record's snapshot as one answer,
// and an answer has a bound, so a record whose snapshot would pass it is refused when it is opened,
// with a message, instead of being opened and then never reaching the screen.
//
//   if (auto refused = check_record_can_be_shown(kifu, text.size(), path); !refused) return refused.error();
#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>

#include "src/app/commands/internal/app_error.hpp"
#include "src/record/kifu/kifu.hpp"

namespace tavum::app::commands::file {

// The largest snapshot of a record's workspace that is shown; the rest of the application's snapshot
// and the answer's frame fit beside it under the answer bound (48 MiB).
inline constexpr std::size_t kMaxRecordSnapshotBytes = 40u * 1024 * 1024;
// Below this much text a record's snapshot is far under the bound, and it is not measured.
inline constexpr std::size_t kMeasuredRecordTextBytes = 2u * 1024 * 1024;

// AppError::Io in the user's words for a record too large to show. `text_bytes` is the size of the
// record's text; records of less than kMeasuredRecordTextBytes pass unmeasured.
std::expected<void, AppError> check_record_can_be_shown(const shogi::kifu::Kifu& kifu, std::size_t text_bytes,
                                                        const std::filesystem::path& path,
                                                        std::size_t max_snapshot_bytes = kMaxRecordSnapshotBytes);

}  // namespace tavum::app::commands::file
