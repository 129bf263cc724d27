/*
 * Holds JSON settings files in memory and writes them back whole. `open` reads a file at its first
 * use and hands out a shared Store, whose members change under `mutex_`; `save` copies them under
 * that lock and does the file work outside it. Each change raises `generation_`, and a successful
 * write records the number it wrote in `written_generation_`. `save` takes `save_mutex_` before
 * `mutex_`, and code needing both must keep that order.
 */
#include "src/app/store/store_plugin.hpp"

#include <fmt/format.h>

#include "src/app/store/atomic_file.hpp"
#include "tavum_json/json.hpp"
#include "tavum_log/log.hpp"
#include "tavum_log/startup.hpp"

namespace tavum::app::store {
namespace {

using json::JsonValue;

std::string_view kind_name(JsonValue::Kind kind) {
  switch (kind) {
    case JsonValue::Kind::Null:
      return "null";
    case JsonValue::Kind::Bool:
      return "a boolean";
    case JsonValue::Kind::Unsigned:
    case JsonValue::Kind::Negative:
    case JsonValue::Kind::Double:
      return "a number";
    case JsonValue::Kind::String:
      return "a string";
    case JsonValue::Kind::Array:
      return "an array";
    case JsonValue::Kind::Object:
      return "an object";
  }
  return "a value";
}

bool is_plain_file_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

}  // namespace

StoreContents StoreContents::from_disk(std::string_view file_name, const std::filesystem::path& path) {
  StoreContents contents;
  const auto unreadable = [&](std::string reason) {
    std::string description = fmt::format("Store {} could not be read ({})", file_name, reason);
    // Said now, not only when a save finally keeps the file aside: until then the program runs on
    // defaults the user did not choose.
    log::warn(kStoreLogTarget, "{}; using the defaults until it is saved again", description);
    contents.keep_file_before_replacing("invalid", std::move(description));
  };
  FileRead read = read_whole_file(path);
  if (std::holds_alternative<FileMissing>(read)) return contents;
  // Must come before any call of `unreadable`: keep_file_before_replacing ignores requests while
  // this is false, and the next save would then replace the bad file without a copy.
  contents.holds_file_from_disk_ = true;
  if (auto* failed = std::get_if<FileUnreadable>(&read)) {
    unreadable(std::move(failed->reason));
    return contents;
  }
  auto parsed = json::parse(std::get<std::string>(read));
  if (!parsed) {
    unreadable(fmt::format("not JSON: {}", parsed.error().text()));
  } else if (parsed->kind() != JsonValue::Kind::Object) {
    unreadable(fmt::format("the top level is {}, not an object", kind_name(parsed->kind())));
  } else {
    contents.members_ = std::move(parsed->as_object());
  }
  return contents;
}

const JsonValue* StoreContents::find(std::string_view key) const {
  const auto found = members_.find(key);
  return found == members_.end() ? nullptr : &found->second;
}

void StoreContents::set(std::string key, JsonValue value) {
  members_.insert_or_assign(std::move(key), std::move(value));
  ++generation_;
}

// A revision equal to the held one is accepted: with 2 held, 1 is refused and 2 or 3 is set. Plain
// `set` leaves `revisions_` as it is.
bool StoreContents::set_if_newer(std::string key, JsonValue value, SaveRevision revision) {
  const auto found = revisions_.find(key);
  if (found != revisions_.end() && found->second > revision) return false;
  revisions_.insert_or_assign(key, revision);
  set(std::move(key), std::move(value));
  return true;
}

void StoreContents::keep_file_before_replacing(std::string label, std::string description) {
  // The first request wins, so the label that reaches the file name is that of the earliest
  // problem found.
  if (!holds_file_from_disk_ || keep_) return;
  keep_ = KeepRequest{std::move(label), std::move(description)};
}

std::optional<JsonValue> Store::get(std::string_view key) const {
  std::lock_guard lock(mutex_);
  const JsonValue* value = contents_.find(key);
  if (value == nullptr) return std::nullopt;
  return *value;
}

void Store::set(std::string key, JsonValue value) {
  std::lock_guard lock(mutex_);
  contents_.set(std::move(key), std::move(value));
}

std::expected<void, std::string> Store::save() {
  std::lock_guard writing(save_mutex_);
  json::JsonObject members;
  std::uint64_t generation = 0;
  std::optional<StoreContents::KeepRequest> keep;
  {
    std::lock_guard lock(mutex_);
    // Both counters start at 0, so saving a store that nobody has changed succeeds without
    // writing, even if its file is missing or invalid.
    generation = contents_.generation_;
    // The file already holds these members: a save that began after they were set wrote them while
    // this one waited.
    if (generation == written_generation_) return {};
    members = contents_.members_;
    if (contents_.holds_file_from_disk_) keep = contents_.keep_;
  }
  if (keep) {
    const auto now = clock_ != nullptr ? clock_() : std::chrono::system_clock::now();
    auto copy = keep_file_copy(path_, keep->label, now);
    // Nothing has been written yet and `keep_` is still set, so a later save tries the copy again.
    if (!copy) return std::unexpected(fmt::format("{}, so it was left as it is", copy.error()));
    if (*copy) {
      log::warn(kStoreLogTarget, "{}; kept it as {} before saving over it", keep->description,
                (*copy)->filename().string());
    }
    // Cleared before the write, so that a save retried after a failed write does not make a second
    // copy.
    std::lock_guard lock(mutex_);
    contents_.keep_.reset();
  }
  std::string text = json::write_pretty(JsonValue(std::move(members)));
  text += '\n';
  auto written = replace_file_atomically(path_, text);
  if (!written) return written;
  // Records the generation of the copied members, not the current one: if 3 was copied and a set
  // during the write made it 4, the next save still writes. A failed write never gets here.
  written_generation_ = generation;
  std::lock_guard lock(mutex_);
  contents_.holds_file_from_disk_ = false;
  contents_.keep_.reset();
  return {};
}

StorePluginOptions application_store_options(std::string_view app_identifier) {
  return StorePluginOptions{.data_folder = log::default_data_folder(app_identifier)};
}

std::expected<std::shared_ptr<Store>, std::string> StorePlugin::open(std::string_view file_name) {
  if (!options_.data_folder) {
    return std::unexpected(
        std::string("the data folder cannot be determined (neither XDG_DATA_HOME nor HOME is set)"));
  }
  if (!is_plain_file_name(file_name)) {
    return std::unexpected(fmt::format("\"{}\" is not a plain file name", file_name));
  }
  // Held through the disk read, so two threads opening the same name for the first time cannot end
  // up with two stores.
  std::lock_guard lock(mutex_);
  if (const auto found = stores_.find(file_name); found != stores_.end()) return found->second;
  std::filesystem::path path = *options_.data_folder / std::string(file_name);
  for (const auto& removed : remove_stale_temporaries(path)) {
    log::info(kStoreLogTarget, "Removed {}, left by a save that was interrupted", removed.filename().string());
  }
  auto store = std::make_shared<Store>(std::string(file_name), path,
                                       StoreContents::from_disk(file_name, path), options_.clock);
  stores_.emplace(std::string(file_name), store);
  return store;
}

// fetch_add gives the old count, so the first revision is 1, above the default 0. Relaxed order is
// enough for distinct, rising numbers.
SaveRevision StorePlugin::next_revision() {
  return SaveRevision{last_revision_.fetch_add(1, std::memory_order_relaxed) + 1};
}

}  // namespace tavum::app::store
