// JSON text of which the long parts are texts kept written by their owners (a long record's move
// list and tree), shared instead of copied: a session of megabytes whose lists did not change is
// then a few kilobytes written and the same kept texts again, which a difference from the answer
// before can tell as the same without reading them.
//
//   PiecedText text = serialize_lossy_paths_in_pieces(snapshot);
//   text.size();    // the whole text's length
//   text.whole();   // the whole text, the kept parts copied in
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace tavum::json {

// A kept text that goes in at byte `at` of the written text.
struct KeptPiece {
  std::size_t at = 0;
  std::shared_ptr<const std::string> text;

  friend bool operator==(const KeptPiece&, const KeptPiece&) = default;
};

// The bytes the kept texts add to the text they go into.
std::size_t kept_size(const std::vector<KeptPiece>& kept);

struct PiecedText {
  PiecedText() = default;
  // A text without kept parts is its written text.
  PiecedText(std::string text, std::vector<KeptPiece> pieces = {}) : written(std::move(text)), kept(std::move(pieces)) {}

  std::string written;          // the text with the kept parts left out
  std::vector<KeptPiece> kept;  // in the order of their places

  std::size_t size() const;
  std::string whole() const;
  // The whole text, the written one moved out where there are no kept parts to copy in.
  std::string take_whole() &&;
  // Appends the whole text to `out`.
  void append_whole_to(std::string& out) const;
};

}  // namespace tavum::json
