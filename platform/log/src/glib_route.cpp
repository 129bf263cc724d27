/*
 * Feeds GLib's log records into this program's logging facility. Once `route_glib_logs` has
 * installed the writer, GLib calls it for each record with a list of fields, from which it takes
 * the domain and the message, maps the flags to a level and passes the result through `enabled`
 * and `write`.
 */
#include <glib.h>

#include <mutex>
#include <string>
#include <string_view>

#include "tavum_log/startup.hpp"

namespace tavum::log {
namespace {

Level level_of(GLogLevelFlags flags) {
  if ((flags & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL)) != 0) return Level::Error;
  if ((flags & G_LOG_LEVEL_WARNING) != 0) return Level::Warn;
  if ((flags & (G_LOG_LEVEL_MESSAGE | G_LOG_LEVEL_INFO)) != 0) return Level::Info;
  return Level::Debug;
}

std::string_view field_text(const GLogField& field) {
  const char* text = static_cast<const char*>(field.value);
  if (text == nullptr) return {};
  // GLib gives a negative length for NUL-terminated text; otherwise the field may lack a
  // terminator.
  return field.length < 0 ? std::string_view(text) : std::string_view(text, static_cast<std::size_t>(field.length));
}

GLogWriterOutput write_to_facility(GLogLevelFlags flags, const GLogField* fields, gsize count, gpointer) {
  std::string_view domain = "default";
  std::string_view message;
  for (gsize i = 0; i < count; ++i) {
    const std::string_view key = fields[i].key;
    if (key == "GLIB_DOMAIN") domain = field_text(fields[i]);
    if (key == "MESSAGE") message = field_text(fields[i]);
  }
  const Level level = level_of(flags);
  const std::string target = std::string(kWindowLibraryTargetPrefix) + std::string(domain);
  if (enabled(level, target)) write(level, target, message);
  // Reported even for a record the filters dropped, as dropping it is the facility's decision.
  return G_LOG_WRITER_HANDLED;
}

}  // namespace

void route_glib_logs() {
  // GLib allows its writer to be set only once per process.
  static std::once_flag once;
  std::call_once(once, [] { g_log_set_writer_func(&write_to_facility, nullptr, nullptr); });
}

}  // namespace tavum::log
