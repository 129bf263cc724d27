/*
 * Turns a failed settings save into the error the command answers.
 */
#include "src/app/commands/internal/save_failure.hpp"

#include <fmt/format.h>

#include "tavum_log/log.hpp"

namespace tavum::app::commands::internal {

AppError save_failure(const store::StoreFile& store_file, const store::SaveError& error) {
  if (const auto* unwritable = error.get_if<store::SaveError::Serialize>()) {
    log::warn("tavum_lib::app::commands", "Failed to save {}: the value has no JSON form: {}",
              store_file.file_name, unwritable->message);
  }
  // Names the file but not the cause, so the answer is the same for each kind of failure.
  return AppError::Io{fmt::format("「{}」を保存できませんでした", store_file.file_name)};
}

}  // namespace tavum::app::commands::internal
