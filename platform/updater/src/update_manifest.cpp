/*
 * Turns the manifest's JSON text into an UpdateManifest for one platform. The common members are
 * read first, then the platform's own entry under "platforms", and the first fault found ends the
 * reading with a message that names the member. Nothing is judged beyond kind and address scheme:
 * whether the version is a release version and whether the signature fits the package is settled
 * later by the Updater.
 */
#include "tavum_updater/update_manifest.hpp"

#include <fmt/format.h>

#include "tavum_json/json.hpp"

namespace tavum::updater {
namespace {

using json::JsonValue;

// `where` is put into the message right after the member's name, so it is either empty or starts
// with a space, as in " for linux-x86_64". An explicit null counts as "not text" here, unlike in
// optional_text.
std::expected<std::string, std::string> text_member(const JsonValue& object, std::string_view key,
                                                    std::string_view where) {
  const JsonValue* value = object.find(key);
  if (value == nullptr) return std::unexpected(fmt::format("the manifest has no \"{}\"{}", key, where));
  if (value->kind() != JsonValue::Kind::String) {
    return std::unexpected(fmt::format("the manifest's \"{}\"{} is not text", key, where));
  }
  return value->as_string();
}

// A missing member and a null both give an empty optional inside a successful result; any other
// kind than text is an error, even though the member may be left out.
std::expected<std::optional<std::string>, std::string> optional_text(const JsonValue& object,
                                                                     std::string_view key) {
  const JsonValue* value = object.find(key);
  if (value == nullptr || value->is_null()) return std::optional<std::string>{};
  if (value->kind() != JsonValue::Kind::String) {
    return std::unexpected(fmt::format("the manifest's \"{}\" is not text", key));
  }
  return std::optional<std::string>{value->as_string()};
}

}  // namespace

std::expected<UpdateManifest, std::string> read_update_manifest(std::string_view text,
                                                                std::string_view platform) {
  auto parsed = json::parse(text);
  if (!parsed) return std::unexpected("the manifest is not JSON: " + parsed.error().message);
  if (parsed->kind() != JsonValue::Kind::Object)
    return std::unexpected(std::string{"the manifest is not an object"});
  UpdateManifest manifest;
  auto version = text_member(*parsed, "version", "");
  if (!version) return std::unexpected(version.error());
  manifest.version = std::move(*version);
  auto notes = optional_text(*parsed, "notes");
  if (!notes) return std::unexpected(notes.error());
  manifest.notes = std::move(*notes);
  auto date = optional_text(*parsed, "pub_date");
  if (!date) return std::unexpected(date.error());
  manifest.date = std::move(*date);

  const JsonValue* platforms = parsed->find("platforms");
  if (platforms == nullptr || platforms->kind() != JsonValue::Kind::Object) {
    return std::unexpected(std::string{"the manifest has no \"platforms\" object"});
  }
  // Only the entry asked for is looked at, so a malformed entry of another platform does not stop
  // this one.
  const JsonValue* entry = platforms->find(platform);
  if (entry == nullptr || entry->kind() != JsonValue::Kind::Object) {
    return std::unexpected(fmt::format("the manifest offers no package for {}", platform));
  }
  const std::string where = fmt::format(" for {}", platform);
  auto url = text_member(*entry, "url", where);
  if (!url) return std::unexpected(url.error());
  if (!url->starts_with("https://")) {
    return std::unexpected(fmt::format("the package address for {} is not https", platform));
  }
  manifest.package_url = std::move(*url);
  auto signature = text_member(*entry, "signature", where);
  if (!signature) return std::unexpected(signature.error());
  manifest.signature = std::move(*signature);
  return manifest;
}

}  // namespace tavum::updater
