// The log section of the bug-report dump: the last lines of the newest log file in the log folder.
//
//   write_log_section(dump, folder, pairs);
//   // "## ログ（末尾2000行）\n\n- ログファイル:
//   /home/<user>/.local/share/Tavum/logs/Tavum.log\n\n```text\n…"
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "src/app/bug_report/masking.hpp"

namespace tavum::app::bug_report {

inline constexpr std::size_t kLogTailLines = 2000;
inline constexpr std::size_t kLogTailBytes = 1'048'576;

// Whether a file name has the extension "log" in any letter case: the text after its last dot, where a
// name whose only dot is its first character has none.
bool has_log_extension(std::string_view name);

// The heading, then the newest regular file with the extension "log" (a link, a FIFO or a folder of
// that name is passed over like an entry that cannot be opened): its masked path and its last 2000
// lines (of at most its last 1 MiB, a partial first line dropped) in a fenced block, masked.
void write_log_section(std::string& dump, const std::optional<std::filesystem::path>& folder,
                       const Replacements& pairs);

}  // namespace tavum::app::bug_report
