#include "src/app/commands/internal/save_failure.hpp"

#include <fmt/format.h>

#include "tavum_log/log.hpp"

namespace tavum::app::commands::internal {

AppError save_failure(const store::StoreSpec& spec, const store::SaveError& error) {
  if (error.kind == store::SaveError::Kind::Serialize) {
    log::warn("tavum_lib::app::commands", "Failed to save {}: the value has no JSON form: {}", spec.file_name,
              error.message);
  }
  return AppError::Io{fmt::format("「{}」を保存できませんでした", spec.file_name)};
}

}  // namespace tavum::app::commands::internal
