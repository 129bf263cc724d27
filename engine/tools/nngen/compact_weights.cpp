/*
 * Turns the weights into the bytes of the compact file and back, and adds their parts up into
 * single feature rows. Writer and reader go through the same fields in the same order with no tags
 * between them, so a change to one needs the same change in the other and in compact_file_bytes(),
 * which both use. Reading settles the header and the exact size before it copies the fields, then
 * checks bucket numbers and sums; those last checks are what lets row() index and narrow without
 * checks of its own.
 */
#include "compact_weights.hpp"

#include <bit>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

namespace engine::nngen {
namespace {

using namespace engine::nnue;

// put() and Reader copy raw memory, so on a big-endian machine the file's integers would come out
// byte-swapped.
static_assert(std::endian::native == std::endian::little, "parameters are kept in memory order");

constexpr size_t ROW = HALF_DIMENSIONS;
constexpr size_t PIECE_VALUES = size_t{PIECE_FEATURES} * ROW;

// Walks over bytes it does not own and checks no bounds: read_compact_weights() compares the total
// size with the counts before it makes one.
class Reader {
 public:
  explicit Reader(std::span<const std::byte> bytes) : bytes_(bytes) {}
  template <typename T>
  void take(T* out, size_t count) {
    std::memcpy(out, bytes_.data() + at_, sizeof(T) * count);
    at_ += sizeof(T) * count;
  }
  template <typename T, size_t N>
  void take(std::array<T, N>& a) {
    take(a.data(), N);
  }

 private:
  std::span<const std::byte> bytes_;
  size_t at_ = 0;
};

template <typename T>
void put(std::vector<std::byte>& out, const T* data, size_t count) {
  const auto* p = reinterpret_cast<const std::byte*>(data);
  out.insert(out.end(), p, p + sizeof(T) * count);
}
template <typename T, size_t N>
void put(std::vector<std::byte>& out, const std::array<T, N>& a) {
  put(out, a.data(), N);
}

}  // namespace

CompactWeights CompactWeights::zero(uint32_t buckets) {
  CompactWeights w;
  w.buckets = buckets;
  w.piece.assign(PIECE_VALUES, 0);
  w.king.assign(PIECE_VALUES * buckets, 0);
  return w;
}

bool CompactWeights::row(int feature, std::span<int16_t, HALF_DIMENSIONS> out) const {
  // Feature 68119 is 44 x 1548 + 7, so king square 44 and piece feature 7. The caller keeps the
  // number within the full file's features.
  const size_t king_square = static_cast<size_t>(feature / PIECE_FEATURES);
  const size_t p = static_cast<size_t>(feature % PIECE_FEATURES);
  const int16_t* own = piece.data() + p * ROW;
  const int16_t* by_king = king.data() + (size_t{bucket_of[king_square]} * PIECE_FEATURES + p) * ROW;
  // These rows are exact_units wide, not ROW. With no exact units the offset is 0 and the loop
  // never reads through the pointer.
  const int16_t* by_square = exact.data() + (king_square * PIECE_FEATURES + p) * exact_units;
  bool any = false;
  for (size_t d = 0; d < ROW; ++d) {
    // In range: the reader checked every sum.
    out[d] = static_cast<int16_t>(own[d] + by_king[d] + (d < exact_units ? by_square[d] : 0));
    any = any || out[d] != 0;
  }
  return any;
}

size_t compact_file_bytes(uint32_t buckets, uint32_t exact_units) {
  // Without exact units the count field is left out too, as the first format has none. Four units
  // add 4 + 81 x 1548 x 4 x 2 = 1003108 bytes.
  const size_t exact = exact_units == 0 ? 0
                                        : sizeof(uint32_t) + size_t{KING_SQUARES} * PIECE_FEATURES * exact_units *
                                                                 sizeof(int16_t);
  return COMPACT_MAGIC.size() + sizeof(uint32_t) + KING_SQUARES + PIECE_VALUES * sizeof(int16_t) * (1 + buckets) +
         FT_BIAS_BYTES + LAYER_PARAMETER_BYTES + exact;
}

// Writes what it is given unchecked, so the vectors must have the sizes the two counts imply; a
// sum beyond 16 bits shows up only on reading.
std::vector<std::byte> write_compact_weights(const CompactWeights& w) {
  std::vector<std::byte> out;
  out.reserve(compact_file_bytes(w.buckets, w.exact_units));
  const std::string_view magic = w.exact_units == 0 ? COMPACT_MAGIC : COMPACT_EXACT_MAGIC;
  put(out, magic.data(), magic.size());
  put(out, &w.buckets, 1);
  put(out, w.bucket_of);
  put(out, w.piece.data(), w.piece.size());
  put(out, w.king.data(), w.king.size());
  put(out, w.ft_bias);
  put(out, w.l1_bias);
  put(out, w.l1_weight);
  put(out, w.l2_bias);
  put(out, w.l2_weight);
  put(out, &w.output_bias, 1);
  put(out, w.output_weight);
  if (w.exact_units > 0) {
    put(out, &w.exact_units, 1);
    put(out, w.exact.data(), w.exact.size());
  }
  return out;
}

std::expected<CompactWeights, std::string> read_compact_weights(std::span<const std::byte> bytes) {
  const size_t head = COMPACT_MAGIC.size() + sizeof(uint32_t);
  const auto magic_is = [&](std::string_view magic) {
    // The size test comes first: it keeps memcmp inside a short or empty input and also covers the
    // bucket count read below.
    return bytes.size() >= head && std::memcmp(bytes.data(), magic.data(), magic.size()) == 0;
  };
  const bool with_exact = magic_is(COMPACT_EXACT_MAGIC);
  if (!with_exact && !magic_is(COMPACT_MAGIC)) return std::unexpected("not a compact network (no TVCNET01 header)");
  uint32_t buckets = 0;
  std::memcpy(&buckets, bytes.data() + COMPACT_MAGIC.size(), sizeof buckets);
  // Has to pass before the count enters any size calculation. The message spells the limit out, so
  // it changes together with MAX_KING_BUCKETS.
  if (buckets < 1 || buckets > MAX_KING_BUCKETS)
    return std::unexpected("king bucket count " + std::to_string(buckets) + " is outside 1 to 16");
  uint32_t exact_units = 0;
  if (with_exact) {
    // The unit count sits right behind what would be a complete file of the first format, so that
    // format's size is its offset.
    const size_t at = compact_file_bytes(buckets);
    if (bytes.size() < at + sizeof exact_units)
      return std::unexpected("compact network of " + std::to_string(bytes.size()) + " bytes, too short for " +
                             std::to_string(buckets) + " buckets and exact king-square rows");
    std::memcpy(&exact_units, bytes.data() + at, sizeof exact_units);
    if (exact_units < 1 || exact_units > HALF_DIMENSIONS)
      return std::unexpected("exact king-square rows for " + std::to_string(exact_units) + " units, not 1 to 768");
  }
  // Tests for equality, so surplus bytes are refused like missing ones, and before the large
  // vectors are allocated.
  if (bytes.size() != compact_file_bytes(buckets, exact_units))
    return std::unexpected("compact network of " + std::to_string(bytes.size()) + " bytes, " +
                           std::to_string(compact_file_bytes(buckets, exact_units)) + " expected for " +
                           std::to_string(buckets) + " buckets" +
                           (with_exact ? " and exact rows of " + std::to_string(exact_units) + " units" : ""));
  CompactWeights w = CompactWeights::zero(buckets);
  w.exact_units = exact_units;
  w.exact.assign(size_t{KING_SQUARES} * PIECE_FEATURES * exact_units, 0);
  Reader in(bytes.subspan(head));
  in.take(w.bucket_of);
  in.take(w.piece.data(), w.piece.size());
  in.take(w.king.data(), w.king.size());
  in.take(w.ft_bias);
  in.take(w.l1_bias);
  in.take(w.l1_weight);
  in.take(w.l2_bias);
  in.take(w.l2_weight);
  in.take(&w.output_bias, 1);
  in.take(w.output_weight);
  if (with_exact) {
    // The same count once more, only to move the reader on to the rows.
    in.take(&exact_units, 1);
    in.take(w.exact.data(), w.exact.size());
  }
  // Must come before the sums per king square, which index the king rows with these numbers.
  for (uint8_t b : w.bucket_of)
    if (b >= buckets) return std::unexpected("king bucket " + std::to_string(b) + " does not exist");
  const auto outside = [](int32_t sum) {
    return sum < std::numeric_limits<int16_t>::min() || sum > std::numeric_limits<int16_t>::max();
  };
  for (size_t b = 0; b < buckets; ++b) {
    // Checks each bucket, even one that no king square uses. The sum is taken in 32 bits, so 30000
    // + 3000 is seen as 33000 and not as a wrapped value.
    for (size_t i = 0; i < PIECE_VALUES; ++i)
      if (outside(int32_t{w.piece[i]} + w.king[b * PIECE_VALUES + i]))
        return std::unexpected("feature weight of bucket " + std::to_string(b) + " leaves 16 bits");
  }
  for (size_t k = 0; k < KING_SQUARES && exact_units > 0; ++k) {
    const size_t b = w.bucket_of[k];
    // Only the first exact_units units get a third term; the bucket check above has settled the
    // others.
    for (size_t p = 0; p < PIECE_FEATURES; ++p)
      for (size_t d = 0; d < exact_units; ++d)
        if (outside(int32_t{w.piece[p * ROW + d]} + w.king[b * PIECE_VALUES + p * ROW + d] +
                    w.exact[(k * PIECE_FEATURES + p) * exact_units + d]))
          return std::unexpected("feature weight of king square " + std::to_string(k) + " leaves 16 bits");
  }
  return w;
}

std::expected<CompactWeights, std::string> read_compact_weights_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::unexpected("cannot read " + path);
  // The extra parentheses keep this from being parsed as a function declaration.
  std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::byte> bytes(chars.size());
  std::memcpy(bytes.data(), chars.data(), chars.size());
  auto weights = read_compact_weights(bytes);
  if (!weights) return std::unexpected(path + ": " + weights.error());
  return weights;
}

}  // namespace engine::nngen
