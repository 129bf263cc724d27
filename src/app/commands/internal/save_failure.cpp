#include "src/app/commands/internal/save_failure.hpp"

#include <fmt/format.h>

#include "tavum_log/log.hpp"

namespace tavum::app::commands::internal {

AppError save_failure(const store::StoreSpec& spec, const store::SaveError& error) {
  if (const auto* unwritable = error.get_if<store::SaveError::Serialize>()) {
    log::warn("tavum_lib::app::commands", "Failed to save {}: the value has no JSON form: {}", spec.file_name,
              unwritable->message);
  }
  return AppError::Io{fmt::format("「{}」を保存できませんでした", spec.file_name)};
}

}  // namespace tavum::app::commands::internal
