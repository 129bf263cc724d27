// The explorer's file operations: paste, rename, delete, move and create, each confined to the
// working folder (confined_files.hpp) and run on the blocking pool one item at a time.
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "src/app/state/explorer/file_helpers.hpp"
#include "src/app/state/explorer/state.hpp"
#include "src/util/path_components.hpp"
#include "tavum_async/runtime.hpp"
#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"
#include "tavum_text/utf8.hpp"

namespace tavum::app::state::explorer {

namespace fs = std::filesystem;

namespace {

// A file job on the blocking pool; one that ends abnormally is an I/O error.
template <class T, class Job>
async::Task<std::expected<T, std::error_code>> file_job(async::Runtime& runtime, Job job) {
  // A std::exception from the job, or from waiting for it, is swallowed here and falls through to
  // the io_error return below, so callers look at one std::expected for both kinds of failure. An
  // exception of another type still passes on to the awaiting coroutine.
  try {
    co_return co_await runtime.run_blocking(std::move(job));
  } catch (const std::exception&) {
  }
  co_return std::unexpected(std::make_error_code(std::errc::io_error));
}

std::string shown(const fs::path& path) { return json::debug_text(path); }
std::string shown(const std::string& name) { return json::debug_text(name); }

// The folder that holds `path`, as its components name it (separators at the end do not count).
fs::path parent_of(const fs::path& path) {
  // Worked out from components rather than with fs::path::parent_path(), which would turn
  // "/w/sub/a.kif/" into "/w/sub/a.kif". Here the names are w, sub and a.kif, the last is left
  // off, and the result is "/w/sub".
  const util::PathComponents parts = util::path_components(path);
  fs::path parent = parts.absolute ? fs::path("/") : fs::path();
  // Written as i + 1 < size() because size() - 1 would wrap around for a path without names; such
  // a path gives "/" or an empty path.
  for (std::size_t i = 0; i + 1 < parts.names.size(); ++i) parent /= std::string(parts.names[i]);
  return parent;
}

// Empty when the path has no components, which copy_items treats as an invalid source.
std::string last_name(const fs::path& path) {
  const util::PathComponents parts = util::path_components(path);
  return parts.names.empty() ? std::string() : std::string(parts.names.back());
}

// Comparing with std::errc goes through the error's generic condition, so a system error code that
// means "file exists" matches as well as the one made by make_error_code.
bool is_exists_error(const std::error_code& error) { return error == std::errc::file_exists; }

}  // namespace

// Reads the members at the moment of the call. The operations call it in the lambda's capture
// list, before the job is handed over, so the blocking thread works on its own ConfinedFiles and
// does not read the state's folder members itself.
ConfinedFiles ExplorerState::confined_files() const {
  return ConfinedFiles(file_calls_, working_folder_.value_or(fs::path()), working_folder_real_.value_or(fs::path()));
}

// Shared by rename, delete and move, which take an item away from its old path. It compares paths
// only and logs the reason for a refusal itself, so callers just skip the item or return.
bool ExplorerState::is_changeable(const fs::path& path, const fs::path& folder) const {
  if (!util::lies_inside(path, folder)) {
    log::warn(kExplorerModule, "ExplorerState: path {} is not in working folder {}", shown(path), shown(folder));
    return false;
  }
  if (util::same_path(path, folder)) {
    log::warn(kExplorerModule, "ExplorerState: the working folder {} itself is not changed", shown(folder));
    return false;
  }
  return true;
}

// Gate for the destination of copy_items and move_items, run once before the first item. The paths
// come in by reference and are used after suspensions, so the caller must await the task while
// they live, as both callers do with values in their own frames.
async::Task<bool> ExplorerState::accepts_destination(async::Runtime& runtime, const fs::path& dest,
                                                     const fs::path& folder) {
  if (!util::lies_inside(dest, folder)) {
    log::warn(kExplorerModule, "ExplorerState: path {} is not in working folder {}", shown(dest), shown(folder));
    co_return false;
  }
  if (!co_await check_destination_dir(runtime, dest)) co_return false;
  // The comparison above sees names only: a link /w/out that points to another folder passes it as
  // lying in /w. This job asks about the place the path really leads to, and it takes a copy of
  // dest along.
  auto job1 = [files = confined_files(), dest]() mutable {
    return files.reaches_folder(dest);
  };
  auto reached = co_await file_job<bool>(runtime, std::move(job1));
  // The order matters: *reached may be read only when the job succeeded. A failed job refuses the
  // destination just as a "no" does.
  if (!reached || !*reached) {
    log::warn(kExplorerModule, "ExplorerState: path {} leaves working folder {} through a link", shown(dest),
              shown(folder));
    co_return false;
  }
  co_return true;
}

async::Task<std::size_t> ExplorerState::copy_items(async::Runtime& runtime, std::vector<fs::path> sources,
                                                   fs::path dest) {
  log::debug(kExplorerModule, "ExplorerState::copy_items: sources={} dest={}", json::debug_text(sources),
             shown(dest));
  // A copy held for the whole run, so each source is compared with the same folder even if other
  // work runs on the state while an item is awaited.
  const std::optional<fs::path> folder = require_working_folder();
  if (!folder) co_return 0;
  if (!co_await accepts_destination(runtime, dest, *folder)) co_return 0;
  std::size_t copied = 0;
  for (const fs::path& source : sources) {
    // Not is_changeable, because copying leaves the source in place; the working folder itself is
    // still refused below, with its own message.
    if (!util::lies_inside(source, *folder)) {
      log::warn(kExplorerModule, "ExplorerState: path {} is not in working folder {}", shown(source),
                shown(*folder));
      continue;
    }
    const std::string name = last_name(source);
    if (name.empty() || util::same_path(source, *folder)) {
      log::warn(kExplorerModule, "ExplorerState::copy_items: invalid source name {}", shown(source));
      continue;
    }
    // Copying /w/a into /w/a/b would put the copy inside the folder being read. Pasting beside the
    // source stays possible: for /w/a.kif and the destination /w, dest does not start with source.
    if (util::starts_with_path(dest, source)) {
      log::warn(kExplorerModule, "ExplorerState::copy_items: skipped {} -> {} (destination is inside the source)",
                shown(source), shown(dest / name));
      continue;
    }
    auto job2 = [files = confined_files(), source, dest]() mutable {
      return files.copy_into(source, dest);
    };
    // Awaited before the next source starts, so items of one call never run side by side. A
    // failure is logged and the loop goes on, which is why the result is a count and not a yes or
    // no.
    auto pasted = co_await file_job<std::string>(runtime, std::move(job2));
    if (pasted) {
      ++copied;
    } else {
      log::error(kExplorerModule, "ExplorerState::copy_items: failed to copy {} to {}: {}", shown(source),
                 shown(dest / name), pasted.error().message());
    }
  }
  // Runs even if no item was copied; only the early returns above leave the tree without a reload.
  co_await begin_reload(runtime);
  co_return copied;
}

async::Task<std::optional<fs::path>> ExplorerState::rename_item(async::Runtime& runtime, fs::path path,
                                                                std::string new_name) {
  log::debug(kExplorerModule, "ExplorerState::rename_item: path={} new_name={}", shown(path), shown(new_name));
  const std::optional<fs::path> folder = require_working_folder();
  if (!folder || !is_changeable(path, *folder)) co_return std::nullopt;
  // Must come before the join below: "../x" would lead to another folder, and an absolute name
  // would replace the parent altogether.
  if (!is_single_name(new_name)) {
    log::warn(kExplorerModule, "ExplorerState::rename_item: invalid new name {} for {}", shown(new_name),
              shown(path));
    co_return std::nullopt;
  }
  // Serves the check, the log and the result; the rename itself gets the bare name. For
  // "/w/sub/a.kif/" and "b.kif" it is "/w/sub/b.kif".
  const fs::path target = parent_of(path) / new_name;
  auto job3 = [files = confined_files(), target]() mutable {
    return files.exists(target);
  };
  const auto taken = co_await file_job<bool>(runtime, std::move(job3));
  // Starts out as "file exists" so that a taken name needs no branch of its own. The value is
  // replaced only when the check has answered that the name is free.
  std::expected<void, std::error_code> renamed = std::unexpected(std::make_error_code(std::errc::file_exists));
  if (taken && !*taken) {
    auto job4 = [files = confined_files(), path, new_name]() mutable { return files.rename(path, new_name); };
    renamed = co_await file_job<void>(runtime, std::move(job4));
  }
  if (!renamed) {
    // Also reached when the rename itself reports that the target exists, for example because it
    // appeared after the check.
    if (is_exists_error(renamed.error())) {
      log::warn(kExplorerModule, "ExplorerState::rename_item: target already exists {}", shown(target));
    } else {
      log::error(kExplorerModule, "ExplorerState::rename_item: failed to rename {} to {}: {}", shown(path),
                 shown(new_name), renamed.error().message());
    }
    co_return std::nullopt;
  }
  // Only a successful rename reloads, whereas copy, delete and move reload after their loop
  // whatever became of the items.
  co_await begin_reload(runtime);
  co_return target;
}

// Gives back the paths that were really deleted, in the order and spelling they were passed in, so
// the caller can tell a partial success from a full one.
async::Task<std::vector<fs::path>> ExplorerState::delete_items(async::Runtime& runtime, std::vector<fs::path> paths) {
  log::debug(kExplorerModule, "ExplorerState::delete_items: paths={}", json::debug_text(paths));
  std::vector<fs::path> removed;
  const std::optional<fs::path> folder = require_working_folder();
  if (!folder) co_return removed;
  for (const fs::path& path : paths) {
    // No log here, since is_changeable has already written the reason.
    if (!is_changeable(path, *folder)) continue;
    auto job5 = [files = confined_files(), path]() mutable {
      return files.remove(path);
    };
    auto gone = co_await file_job<void>(runtime, std::move(job5));
    if (gone) {
      removed.push_back(path);
    } else {
      log::error(kExplorerModule, "ExplorerState::delete_items: failed to delete {}: {}", shown(path),
                 gone.error().message());
    }
  }
  co_await begin_reload(runtime);
  co_return removed;
}

async::Task<std::vector<MovedItem>> ExplorerState::move_items(async::Runtime& runtime, std::vector<fs::path> sources,
                                                              fs::path dest) {
  log::debug(kExplorerModule, "ExplorerState::move_items: sources={} dest={}", json::debug_text(sources),
             shown(dest));
  std::vector<MovedItem> moved;
  const std::optional<fs::path> folder = require_working_folder();
  if (!folder) co_return moved;
  if (!co_await accepts_destination(runtime, dest, *folder)) co_return moved;
  for (const fs::path& source : sources) {
    if (!is_changeable(source, *folder)) continue;
    const std::string name = last_name(source);
    // Tests only the last component, the part that the item carries along to the destination.
    if (!text::is_valid_utf8(name)) {
      log::warn(kExplorerModule, "ExplorerState::move_items: invalid source name {}", shown(source));
      continue;
    }
    // Moving /w/a.kif into /w would change nothing. This is an ordinary case, hence the debug
    // level, and the item does not appear in the result.
    if (util::same_path(parent_of(source), dest)) {
      log::debug(kExplorerModule, "ExplorerState::move_items: skipped {} (already in {})", shown(source),
                 shown(dest));
      continue;
    }
    // A folder cannot be moved below itself: /w/a into /w/a/b would cut it off from its own
    // parent.
    if (util::starts_with_path(dest, source)) {
      log::warn(kExplorerModule, "ExplorerState::move_items: skipped {} -> {} (destination is inside the source)",
                shown(source), shown(dest / name));
      continue;
    }
    auto job6 = [files = confined_files(), source, dest]() mutable {
      return files.move_into(source, dest);
    };
    auto placed = co_await file_job<std::string>(runtime, std::move(job6));
    if (placed) {
      // Uses the name that move_into reports, not the source's name, so the new path is right even
      // where the two differ.
      moved.push_back({source, dest / *placed});
    } else {
      log::error(kExplorerModule, "ExplorerState::move_items: failed to move {} to {}: {}", shown(source),
                 shown(dest / name), placed.error().message());
    }
  }
  co_await begin_reload(runtime);
  co_return moved;
}

namespace {

// What the two creations share, told apart by their log texts.
struct Creation {
  std::string_view operation;   // "create_folder" or "create_file"
  std::string_view failed_verb;  // "create" or "write"
};

}  // namespace

// Not a coroutine itself: it hands on create_item's task, whose by-value parameters take over the
// moved arguments. The missing bytes are what marks a folder.
async::Task<bool> ExplorerState::create_folder(async::Runtime& runtime, fs::path parent, std::string name) {
  return create_item(runtime, std::move(parent), std::move(name), std::nullopt);
}

// An empty string still makes a file, because the optional then holds a value.
async::Task<bool> ExplorerState::create_file(async::Runtime& runtime, fs::path parent, std::string name,
                                             std::string bytes) {
  return create_item(runtime, std::move(parent), std::move(name), std::move(bytes));
}

async::Task<bool> ExplorerState::create_item(async::Runtime& runtime, fs::path parent, std::string name,
                                             std::optional<std::string> bytes) {
  // The views point at string literals, so they stay valid across the suspensions below.
  const Creation creation = bytes ? Creation{"create_file", "write"} : Creation{"create_folder", "create"};
  log::debug(kExplorerModule, "ExplorerState::{}: parent={} name={}", creation.operation, shown(parent),
             shown(name));
  const std::optional<fs::path> folder = require_working_folder();
  if (!folder) co_return false;
  if (!util::lies_inside(parent, *folder)) {
    log::warn(kExplorerModule, "ExplorerState: path {} is not in working folder {}", shown(parent), shown(*folder));
    co_return false;
  }
  if (!is_single_name(name)) {
    log::warn(kExplorerModule, "ExplorerState::{}: invalid name {}", creation.operation, shown(name));
    co_return false;
  }
  const fs::path target = parent / name;
  auto job7 = [files = confined_files(), target]() mutable {
    return files.exists(target);
  };
  const auto taken = co_await file_job<bool>(runtime, std::move(job7));
  // Same pattern as in rename_item: "file exists" stands unless the check found the name free and
  // the job ran.
  std::expected<void, std::error_code> created = std::unexpected(std::make_error_code(std::errc::file_exists));
  if (taken && !*taken) {
    // The job holds its own copies, so name, parent and target remain usable here for the log
    // while and after it runs. Both arms of the conditional must yield a common type.
    auto job8 = [files = confined_files(), parent, name, bytes]() mutable {
      return bytes ? files.create_file(parent, name, *bytes) : files.create_folder(parent, name);
    };
    created = co_await file_job<void>(runtime, std::move(job8));
  }
  if (!created) {
    if (is_exists_error(created.error())) {
      log::warn(kExplorerModule, "ExplorerState::{}: target already exists {}", creation.operation, shown(target));
    } else {
      log::error(kExplorerModule, "ExplorerState::{}: failed to {} {}: {}", creation.operation, creation.failed_verb,
                 shown(target), created.error().message());
    }
    co_return false;
  }
  co_await begin_reload(runtime);
  co_return true;
}

}  // namespace tavum::app::state::explorer
