/*
 * Joins a text stored as one `written` string plus kept pieces, each inserted at an offset into
 * `written`.
 */
#include "tavum_json/pieced_text.hpp"

namespace tavum::json {

std::size_t kept_size(const std::vector<KeptPiece>& kept) {
  std::size_t total = 0;
  for (const KeptPiece& piece : kept) total += piece.text->size();
  return total;
}

std::size_t PiecedText::size() const { return written.size() + kept_size(kept); }

void PiecedText::append_whole_to(std::string& out) const {
  std::size_t from = 0;
  for (const KeptPiece& piece : kept) {
    // Offsets must not decrease: `[,]` with `a` at 1 and `b` at 2 gives `[a,b]`.
    out.append(written, from, piece.at - from);
    out += *piece.text;
    from = piece.at;
  }
  out.append(written, from);
}

std::string PiecedText::whole() const {
  std::string out;
  out.reserve(size());
  append_whole_to(out);
  return out;
}

std::string PiecedText::take_whole() && {
  // Without pieces the string is moved out instead of copied.
  if (kept.empty()) return std::move(written);
  return whole();
}

}  // namespace tavum::json
