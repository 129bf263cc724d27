// Installs a new program over the running one, as one step that a crash cannot leave half done: the
// bytes go to a temporary file beside the program, are flushed to the disk, get the program's mode,
// and the file is renamed over the program; the folder is flushed last. The old program's file
// stays whole until the rename, and the running process keeps its own copy open.
//
//   auto installed = replace_program(program, package);   // the caller has verified `package`
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string>

namespace tavum::updater {

std::expected<void, std::string> replace_program(const std::filesystem::path& program,
                                                 std::span<const std::uint8_t> bytes);

}  // namespace tavum::updater
