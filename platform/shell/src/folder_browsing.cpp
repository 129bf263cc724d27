/*
 * Lists and creates folders for a path as it was typed, and wraps both as JSON commands.
 * answer_folder_command picks the arguments out of the JSON and hands them to list_folder or
 * create_folder; both turn the typed text into a path with resolve_typed_path and ask kind_of what
 * is there. Failures travel up as std::expected error text and leave as a refused answer. No state
 * is kept between calls, so a listing shows the disk as it was when it was read.
 */
#include "tavum_shell/folder_browsing.hpp"

#include <algorithm>
#include <system_error>

#include <fmt/format.h>

#include "tavum_json/json.hpp"

namespace tavum::shell {
namespace {

namespace fs = std::filesystem;

// Bytes outside A to Z stay as they are, so multi-byte UTF-8 characters come through unbroken.
std::string lower_ascii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// Only the file's side is lowered here, so the extensions must arrive in lower case and without a
// dot. An empty list lets every file through.
bool has_listed_extension(const fs::path& name, const std::vector<std::string>& extensions) {
  if (extensions.empty()) return true;
  std::string extension = name.extension().string();
  // The extension includes its dot: "notes" gives "" and "notes." gives ".", and neither leaves
  // anything to compare.
  if (extension.size() < 2) return false;
  extension = lower_ascii(extension.substr(1));
  return std::ranges::find(extensions, extension) != extensions.end();
}

PathKind kind_of(const fs::path& path) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);  // through links: what opening would see
  // A path whose status can't be read counts as missing, and so does a link whose target is gone.
  if (error || status.type() == fs::file_type::not_found) return PathKind::Missing;
  if (fs::is_directory(status)) return PathKind::Folder;
  if (fs::is_regular_file(status)) return PathKind::File;
  return PathKind::Other;
}

std::string_view kind_name(PathKind kind) {
  switch (kind) {
    case PathKind::Folder: return "folder";
    case PathKind::File: return "file";
    case PathKind::Missing: return "missing";
    case PathKind::Other: return "other";
  }
  return "other";
}

// Folders first, then names in their byte order (which keeps kana and kanji names together).
bool listed_before(const FolderEntry& a, const FolderEntry& b) {
  if (a.folder != b.folder) return a.folder;
  return a.name < b.name;
}

std::expected<std::vector<FolderEntry>, std::string> read_entries(const fs::path& folder, const ListRequest& request,
                                                                   bool& truncated) {
  std::error_code error;
  fs::directory_iterator it(folder, error);
  if (error) return std::unexpected(fmt::format("フォルダを読めません: {} ({})", folder.string(), error.message()));
  std::vector<FolderEntry> entries;
  for (; it != fs::directory_iterator(); it.increment(error)) {
    if (error) break;
    const fs::path name = it->path().filename();
    if (name.string().starts_with(".")) continue;
    const PathKind kind = kind_of(it->path());
    if (kind == PathKind::Folder) {
      entries.push_back({name.string(), true});
    } else if (kind == PathKind::File && !request.folders_only && has_listed_extension(name, request.extensions)) {
      entries.push_back({name.string(), false});
    }
  }
  std::ranges::sort(entries, listed_before);
  // The cut comes after the sort, so the head of the sorted list survives and files are dropped
  // before folders.
  truncated = entries.size() > kMaxListedEntries;
  if (truncated) entries.resize(kMaxListedEntries);
  return entries;
}

// A value of the wrong kind is treated like an absent one: {"path":5} reads as an empty path.
const json::JsonValue* member(const json::JsonValue& args, std::string_view key, json::JsonValue::Kind kind) {
  const json::JsonValue* value = args.kind() == json::JsonValue::Kind::Object ? args.find(key) : nullptr;
  return value != nullptr && value->kind() == kind ? value : nullptr;
}

std::optional<fs::path> base_of(const json::JsonValue& args) {
  const json::JsonValue* base = member(args, "base", json::JsonValue::Kind::String);
  // An empty base counts as none, so relative names then start from home.
  if (base == nullptr || base->as_string().empty()) return std::nullopt;
  return fs::path(base->as_string());
}

std::string typed_of(const json::JsonValue& args) {
  const json::JsonValue* path = member(args, "path", json::JsonValue::Kind::String);
  return path != nullptr ? path->as_string() : std::string();
}

Answer refused(std::string_view message) { return Answer{false, json_string(message)}; }

Answer listing_answer(const FolderListing& listing, const fs::path& home) {
  json::JsonArray entries;
  entries.reserve(listing.entries.size());
  for (const FolderEntry& entry : listing.entries) {
    json::JsonValue item{json::JsonObject{}};
    item.set("name", json::JsonValue(entry.name));
    item.set("folder", json::JsonValue(entry.folder));
    entries.push_back(std::move(item));
  }
  json::JsonValue out{json::JsonObject{}};
  out.set("path", json::JsonValue(listing.path.string()));
  out.set("kind", json::JsonValue(std::string(kind_name(listing.kind))));
  out.set("folder", json::JsonValue(listing.folder.string()));
  out.set("parent", listing.parent ? json::JsonValue(listing.parent->string()) : json::JsonValue());
  out.set("home", json::JsonValue(home.string()));
  out.set("entries", json::JsonValue(std::move(entries)));
  out.set("truncated", json::JsonValue(listing.truncated));
  return Answer{true, json::write(out)};
}

}  // namespace

// Works on the text alone and never looks at the disk, so the result need not exist, and ".."
// after a link drops the link's name instead of following it. With base /srv/records, "../up"
// becomes /srv/records/../up and then /srv/up.
fs::path resolve_typed_path(std::string_view typed, const std::optional<fs::path>& base, const fs::path& home) {
  std::string text{typed};
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  fs::path path;
  // Empty text means the shown folder if there is one, while "~" means home even when a base is
  // given.
  if (text.empty() || text == "~") {
    path = text.empty() && base ? *base : home;
  } else if (text.starts_with("~/")) {
    // The slash goes along with the "~", because appending a path that starts with "/" would
    // replace home instead of extending it.
    path = home / text.substr(2);
  } else if (text.starts_with("/")) {
    path = text;
  } else {
    path = (base ? *base : home) / text;
  }
  // Normalizing can bring back a trailing slash that the loop above removed: "/a/b/.." becomes
  // "/a/", which the step below turns into "/a". The root passes through it unchanged, being its
  // own parent.
  path = path.lexically_normal();
  // "/a/b/" and "/a/b" are one folder.
  if (path.has_parent_path() && path.filename().empty()) path = path.parent_path();
  return path;
}

std::expected<FolderListing, std::string> list_folder(const ListRequest& request, const fs::path& home) {
  FolderListing listing;
  listing.path = resolve_typed_path(request.path, request.base, home);
  listing.kind = kind_of(listing.path);
  // For a file or a name that doesn't exist yet, the folder around it is listed, while kind still
  // tells what the typed path itself is. Only one level is climbed, so ~/nowhere/new.kif fails
  // when ~/nowhere is missing.
  listing.folder = listing.kind == PathKind::Folder ? listing.path : listing.path.parent_path();
  if (listing.kind != PathKind::Folder && kind_of(listing.folder) != PathKind::Folder) {
    return std::unexpected(fmt::format("フォルダが見つかりません: {}", listing.folder.string()));
  }
  // The parent path of "/" is "/" again, so the root leaves parent unset rather than pointing at
  // itself.
  if (listing.folder != listing.folder.root_path()) listing.parent = listing.folder.parent_path();
  auto entries = read_entries(listing.folder, request, listing.truncated);
  if (!entries) return std::unexpected(std::move(entries.error()));
  listing.entries = std::move(*entries);
  return listing;
}

std::expected<fs::path, std::string> create_folder(std::string_view typed, const std::optional<fs::path>& base,
                                                   const fs::path& home) {
  const std::string trimmed{typed};
  // Neither text names a new folder: they resolve to the base or to home.
  if (trimmed.empty() || trimmed == "~") return std::unexpected(std::string("フォルダの名前を入力してください"));
  const fs::path path = resolve_typed_path(trimmed, base, home);
  if (kind_of(path) != PathKind::Missing) {
    return std::unexpected(fmt::format("同じ名前のものが既にあります: {}", path.string()));
  }
  std::error_code error;
  // One level only: a mistyped folder above is an error, not a chain of new folders.
  if (!fs::create_directory(path, error) || error) {
    // create_directory returns false without an error when the folder already exists, which
    // happens if another process makes it after the check above; hence the substitute text.
    return std::unexpected(fmt::format("フォルダを作成できません: {} ({})", path.string(),
                                       error ? error.message() : std::string("already there")));
  }
  return path;
}

// An empty optional means the name is no folder command, which differs from a refusal: a failed
// command still returns an Answer, with the message as a JSON string.
std::optional<Answer> answer_folder_command(std::string_view name, const json::JsonValue& args, const fs::path& home) {
  if (name == kListFolderCommand) {
    ListRequest request{.path = typed_of(args), .base = base_of(args)};
    if (const json::JsonValue* extensions = member(args, "extensions", json::JsonValue::Kind::Array)) {
      for (const json::JsonValue& extension : extensions->as_array()) {
        // Lowered here because has_listed_extension expects it: "KIF" is stored as "kif" and then
        // matches both b.kif and A.KIF. Elements that aren't strings are skipped.
        if (extension.kind() == json::JsonValue::Kind::String) request.extensions.push_back(lower_ascii(extension.as_string()));
      }
    }
    if (const json::JsonValue* folders = member(args, "foldersOnly", json::JsonValue::Kind::Bool)) {
      request.folders_only = folders->as_bool();
    }
    auto listing = list_folder(request, home);
    if (!listing) return refused(listing.error());
    return listing_answer(*listing, home);
  }
  if (name == kCreateFolderCommand) {
    auto created = create_folder(typed_of(args), base_of(args), home);
    if (!created) return refused(created.error());
    json::JsonValue out{json::JsonObject{}};
    out.set("path", json::JsonValue(created->string()));
    return Answer{true, json::write(out)};
  }
  return std::nullopt;
}

}  // namespace tavum::shell
