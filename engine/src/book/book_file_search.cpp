#include "book/book_file_search.hpp"

#include "book/book_line.hpp"

namespace engine {
namespace {

// Below this many bytes between the bounds the bisection stops and the rest is read line by line.
constexpr uint64_t SCAN_WINDOW = 1024;
constexpr std::string_view UTF8_BOM = "\xEF\xBB\xBF";

}  // namespace

std::unique_ptr<BookFileSearch> BookFileSearch::open(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return nullptr;
  // Each lookup reads a few blocks at scattered offsets: the stream's own buffer would only copy them.
  std::setvbuf(file, nullptr, _IONBF, 0);
  return std::unique_ptr<BookFileSearch>(new BookFileSearch(file));
}

BookFileSearch::~BookFileSearch() {
  std::fclose(file_);
}

void BookFileSearch::seek(uint64_t offset) {
  buffer_offset_ = offset;
  buffer_length_ = 0;
  cursor_ = 0;
}

bool BookFileSearch::fill() {
  buffer_offset_ += buffer_length_;
  buffer_length_ = 0;
  cursor_ = 0;
  if (std::fseek(file_, static_cast<long>(buffer_offset_), SEEK_SET) != 0) return false;
  buffer_length_ = std::fread(buffer_.data(), 1, buffer_.size(), file_);
  return buffer_length_ != 0;
}

bool BookFileSearch::read_line(std::string& line) {
  line.clear();
  const uint64_t start = buffer_offset_ + cursor_;
  for (;;) {
    if (cursor_ >= buffer_length_ && !fill()) {
      if (line.empty()) return false;
      break;
    }
    const char c = buffer_[cursor_++];
    if (c == '\n' || c == '\r') break;
    line += c;
  }
  if (start == 0 && line.starts_with(UTF8_BOM)) line.erase(0, UTF8_BOM.size());
  return true;
}

std::optional<BookFileSearch::PositionLine> BookFileSearch::next_position_line(bool ignore_ply) {
  std::string line;
  while (read_line(line)) {
    const BookLine read = read_book_line(line);
    if (read.kind == BookLineKind::Position)
      return PositionLine{make_book_key(read.text, ignore_ply), buffer_offset_ + cursor_};
  }
  return std::nullopt;
}

std::optional<BookFileSearch::PositionLine> BookFileSearch::position_line_from(uint64_t offset, bool ignore_ply) {
  if (offset == 0) {
    seek(0);
  } else {
    // The byte before the offset ends the line it belongs to: what follows it starts at the offset or later.
    seek(offset - 1);
    std::string partial;
    read_line(partial);
  }
  return next_position_line(ignore_ply);
}

std::shared_ptr<BookMoveList> BookFileSearch::find(std::string_view key, bool ignore_ply) {
  if (std::fseek(file_, 0, SEEK_END) != 0) return nullptr;
  const long length = std::ftell(file_);
  if (length <= 0) return nullptr;

  // Every position line that starts before `lo` has a key below `key`; the first line whose key is not
  // below it starts before `hi` or is the line a probe at `hi` found.
  uint64_t lo = 0, hi = static_cast<uint64_t>(length);
  while (hi - lo > SCAN_WINDOW) {
    const uint64_t mid = lo + (hi - lo) / 2;
    const std::optional<PositionLine> probe = position_line_from(mid, ignore_ply);
    if (!probe || key <= probe->key) {
      hi = mid;
    } else {
      lo = probe->end;
      if (lo >= hi) break;
    }
  }

  std::optional<PositionLine> at = position_line_from(lo, ignore_ply);
  while (at && at->key < key) at = next_position_line(ignore_ply);
  if (!at || at->key != key) return nullptr;

  auto list = std::make_shared<BookMoveList>();
  std::string line;
  while (read_line(line)) {
    const BookLine read = read_book_line(line);
    if (read.kind == BookLineKind::Move) {
      list->add(BookMove::parse_line(read.text));
    } else if (read.kind == BookLineKind::Position && make_book_key(read.text, ignore_ply) != key) {
      break;
    }
  }
  // A position line without moves makes no entry in memory either.
  if (list->empty()) return nullptr;
  list->sort_once();
  return list;
}

}  // namespace engine
