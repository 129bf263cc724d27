/*
 * Sorts a path into missing, folder, other, empty, text or binary, asking the file system first
 * and reading content only from regular files.
 */
#include "book/book_file_kind.hpp"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

namespace engine {
namespace {

// Enough to tell text from the 16-byte entries of a binary book, without reading a large book twice.
constexpr size_t SNIFFED_BYTES = 65536;

// Bytes from 0x80 up pass, so UTF-8 text in comments or names counts as text.
bool is_text_byte(unsigned char c) {
  return c >= 0x20 || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

}  // namespace

BookFileKind book_file_kind(const std::string& path) {
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  if (error || !std::filesystem::exists(status)) return BookFileKind::Missing;
  if (std::filesystem::is_directory(status)) return BookFileKind::Folder;
  if (!std::filesystem::is_regular_file(status)) return BookFileKind::Other;

  const std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
  // A file that exists but cannot be opened counts as missing too.
  if (file == nullptr) return BookFileKind::Missing;
  std::vector<unsigned char> bytes(SNIFFED_BYTES);
  const size_t read = std::fread(bytes.data(), 1, bytes.size(), file.get());
  if (read == 0) return BookFileKind::Empty;
  // One control byte, such as a zero, settles it; bytes past the sniffed block are not looked at.
  for (size_t i = 0; i < read; ++i)
    if (!is_text_byte(bytes[i])) return BookFileKind::Binary;
  return BookFileKind::Text;
}

}  // namespace engine
