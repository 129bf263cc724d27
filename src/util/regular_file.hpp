// Reading a file the user named, whole and within a bound: only a regular file (after following
// links) is read, so a FIFO, a device such as /dev/zero or a socket is refused at once instead of
// blocking the reader or filling memory; a file over the bound is refused before reading and a file
// that grows past it while it is read is refused too.
//
//   auto bytes = read_regular_file("/r/game.kif", kMaxRecordFileBytes);
//   if (!bytes && bytes.error().kind == RegularFileFailure::Kind::TooLarge) ...   // bytes.error().size
#pragma once

#include <cstdint>
#include <expected>
#include <filesystem>
#include <string>
#include <system_error>

namespace tavum::util {

// The largest record file the program opens.
inline constexpr std::uint64_t kMaxRecordFileBytes = 64ull * 1024 * 1024;

struct RegularFileFailure {
  enum class Kind {
    // The system refused (missing, no permission, a read error): `error` says why.
    System,
    // A folder: `error` is is_a_directory.
    Folder,
    // A FIFO, a device or a socket.
    NotRegular,
    // Over the bound: `size` is the size seen (at least the bound plus one).
    TooLarge,
  };
  Kind kind = Kind::System;
  std::error_code error;
  std::uint64_t size = 0;
};

// Never blocks on the file: it is opened without waiting and checked before a byte is read.
std::expected<std::string, RegularFileFailure> read_regular_file(const std::filesystem::path& path,
                                                                 std::uint64_t max_bytes);

}  // namespace tavum::util
