/*
 * Builds a neural network file from a recipe and streams it, section by section, into a byte sink.
 * The flow is parse_arguments() to a recipe, generate_network() to a Network that applies the
 * overrides, then write_body() to a LimitedSink, which cuts truncated variants short before the
 * bytes reach a vector or a file. The few layer parameters sit in memory, while the feature rows
 * are computed one at a time as they are written. Byte order comes entirely from the sequence of
 * sink calls, so moving a call changes the format. The deliberately damaged variants use the same
 * path, with a changed constant, a cut or one more byte.
 */
#include "network_writer.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>

#include "compact_weights.hpp"
#include "nnue/architecture.hpp"

namespace engine::nngen {

namespace {

using namespace engine::nnue;

// put_u32() and put_array() copy raw memory to the sink without swapping bytes, so a big-endian
// host would produce another format.
static_assert(std::endian::native == std::endian::little, "parameters are written in memory order");

// ---------------------------------------------------------------------------------------------------
// The network's parameters in file order, the feature rows made on demand.

struct Layers {
  // The zero initialisers matter: Zero and Probe fill no layer, and the material network sets only
  // the entries it uses.
  std::array<int16_t, HALF_DIMENSIONS> ft_bias{};
  std::array<int32_t, L1_OUTPUTS> l1_bias{};
  // The weight from input c to output o is at o * TRANSFORMED_DIMENSIONS + c; l2_weight follows
  // the same rule with L2_INPUTS.
  std::array<int8_t, L1_OUTPUTS * TRANSFORMED_DIMENSIONS> l1_weight{};  // output-major
  std::array<int32_t, L2_OUTPUTS> l2_bias{};
  std::array<int8_t, L2_OUTPUTS * L2_INPUTS> l2_weight{};
  int32_t output_bias = 0;
  std::array<int8_t, OUTPUT_INPUTS> output_weight{};
};

// Advances the caller's state by a fixed odd step, wrapping modulo 2^64, and returns a scrambled
// copy. The results depend only on the starting state and the number of calls, which is what makes
// a seed reproducible.
uint64_t splitmix64(uint64_t& state) {
  uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Uniform enough in [low, high] for a test network.
template <typename T>
T draw(uint64_t& state, int low, int high) {
  // Both ends are included: -16..48 gives a span of 65, and remainders 0..64 map to -16..48. Needs
  // low <= high.
  const uint64_t span = static_cast<uint64_t>(high - low + 1);
  return static_cast<T>(low + static_cast<int>(splitmix64(state) % span));
}

// The material network, in three stages that each stay exact:
// - 16 transformer outputs j hold clamp(3t + 1014 - 127j, 0, 127), t being the viewer's material
//   balance / 45; their sum X = clamp(3t + 1014, 0, 2032) is linear in t for t in -338..339;
// - 16 first-layer outputs (k, b), k = 0..7, b = 0..1, hold clamp(floor((X + b) / 2) - 127k, 0, 127), whose
//   sum is floor(X / 2) + floor((X + 1) / 2) = X;
// - 32 second-layer outputs copy each first-layer output twice, summing to 2X;
// - the output 120 x 2X - 243360 = 720t, which FV_SCALE 16 turns into 45t, the balance itself.
// Balances beyond about +-15,200 saturate there.
constexpr int MATERIAL_UNITS = 16;
// At balance 0, units 0..6 are clamped to 127 each (889 together), unit 7 holds 1014 - 889 = 125
// and the others 0, so the sum is 1014 again.
constexpr int MATERIAL_OFFSET = 1014;  // 3 x 338
// An integer division, exact only for piece values that are multiples of 15. A value of 90 is t =
// 2 and gives the weight 6 = 3t.
constexpr int MATERIAL_FT_GAIN_DIVISOR = 15;  // weight = value / 15 = 3 x value / 45

// The signed value of a piece feature from the viewer's side: friend pieces count for, enemy against.
std::array<int32_t, PIECE_FEATURES> material_of_features() {
  // Features that neither loop below reaches, the kings' among them, keep the value 0 and so add
  // nothing to the balance.
  std::array<int32_t, PIECE_FEATURES> value{};
  for (int code = 1; code < PIECE_NB; ++code) {
    const Piece pc = static_cast<Piece>(code);
    const Piece kind = type_of(pc);
    // Kings are left out of the balance. Codes without a real piece kind are skipped before they
    // can index piece_value.
    if (kind == NO_PIECE || kind == KING || kind > DRAGON) continue;
    // Seen from Black, Black's pieces are the friends.
    const int32_t v = color_of(pc) == BLACK ? piece_value[kind] : -piece_value[kind];
    // A piece owns SQ_NB consecutive features, one for each square, and material is the same on
    // all of them.
    for (int sq = 0; sq < SQ_NB; ++sq) value[size_t(FEATURE_BASE_BOARD[pc].black_view) + size_t(sq)] = v;
  }
  for (Color owner : {BLACK, WHITE}) {
    for (int kind = PAWN; kind <= GOLD; ++kind) {
      const int32_t v = owner == BLACK ? piece_value[kind] : -piece_value[kind];
      const uint32_t base = FEATURE_BASE_HAND[owner][kind].black_view;
      // The numbers of pieces in a shogi set: 18 pawns, 2 bishops, 2 rooks and 4 of each other
      // kind that can be held. They bound the slots written from base, so a larger count would run
      // into the next block of features.
      const int most = kind == PAWN ? 18 : kind == BISHOP || kind == ROOK ? 2 : 4;
      // Each slot has the value of one piece, not a running total, because the transformer adds up
      // the rows of all active features.
      for (int n = 0; n < most; ++n) value[base + size_t(n)] = v;
    }
  }
  return value;
}

// Answers for every parameter of the recipe's network. Layers are stored, but rows are worked out
// on request, since storing them would take 96 million weights; single changed weights are kept
// aside and laid over the row.
class Network {
 public:
  // Zero and Probe match no branch, so their networks consist of zeros plus whatever apply() sets.
  // The recipe is kept by reference and must outlive this object.
  explicit Network(const NetworkRecipe& recipe) : recipe_(recipe) {
    if (recipe.mode == NetworkMode::Random) fill_random_layers();
    if (recipe.mode == NetworkMode::Material) fill_material_layers();
    if (recipe.mode == NetworkMode::Expand && recipe.compact) copy_compact_layers(*recipe.compact);
  }

  // Applied in the order given, so a later setting of the same parameter wins. Stops at the first
  // bad one, leaving the earlier ones in place.
  std::expected<void, std::string> apply(const std::vector<Parameter>& parameters) {
    for (const Parameter& p : parameters) {
      if (auto r = apply(p); !r) return r;
    }
    return {};
  }

  const Layers& layers() const { return layers_; }

  // The 768 weights of one feature; false when they are all zero.
  bool row(int feature, std::array<int16_t, HALF_DIMENSIONS>& out) const {
    // write_body() passes the same buffer for each feature, so values of the previous row have to
    // be wiped first.
    out.fill(0);
    bool any = false;
    if (recipe_.mode == NetworkMode::Random) {
      // The state starts from the seed and the feature number, so a row comes out the same
      // whichever rows were asked for before it.
      uint64_t state =
          recipe_.seed ^ (static_cast<uint64_t>(static_cast<unsigned>(feature)) * 0xD1B54A32D192ED03ULL);
      // Four weights in -12..12 from each 64-bit draw: a whole network is 96 million of them.
      for (size_t i = 0; i < out.size(); i += 4) {
        const uint64_t r = splitmix64(state);
        // Remainders 0..24 become -12..12, with k choosing how far the draw is shifted. Filling
        // four at a time needs HALF_DIMENSIONS to be a multiple of 4.
        for (size_t k = 0; k < 4; ++k) out[i + k] = static_cast<int16_t>(static_cast<int>((r >> (16 * k)) % 25) - 12);
      }
      any = true;
    } else if (recipe_.mode == NetworkMode::Expand && recipe_.compact) {
      any = recipe_.compact->row(feature, out);
    } else if (recipe_.mode == NetworkMode::Material) {
      // Drops the king from the feature number, as material does not depend on it: with 1548
      // numbers for each king, feature 3106 is king 2, number 10, and uses material_[10].
      const int32_t value = material_[size_t(feature % PIECE_FEATURES)];
      if (value != 0) {
        // All 16 units get the same weight; only their biases differ, which puts each unit's
        // linear range directly after its neighbour's.
        for (int j = 0; j < MATERIAL_UNITS; ++j) out[size_t(j)] = static_cast<int16_t>(value / MATERIAL_FT_GAIN_DIVISOR);
        any = true;
      }
    }
    // Comes after the mode's own values so that an explicit setting wins in every mode.
    if (const auto it = row_overrides_.find(feature); it != row_overrides_.end()) {
      for (const auto& [dim, value] : it->second) out[size_t(dim)] = value;
      // A row may be reported as non-zero although its override is 0. That costs only a hole in
      // the file, whereas false for a row with data would lose the data.
      any = true;
    }
    return any;
  }

 private:
  // Narrows a parsed 64-bit value to the stored type, refusing what does not fit instead of
  // wrapping: 128 is an error for an int8_t weight, not -128.
  template <typename T>
  static std::expected<T, std::string> fit(int64_t v) {
    if (v < std::numeric_limits<T>::min() || v > std::numeric_limits<T>::max())
      return std::unexpected("value " + std::to_string(v) + " is outside its parameter's range");
    return static_cast<T>(v);
  }

  static std::expected<size_t, std::string> index(const Parameter& p, size_t which, int64_t bound) {
    // The size is tested first, so a parameter with too few indices is refused before
    // p.index[which] is read. The bound itself is already out of range.
    if (p.index.size() <= which || p.index[which] < 0 || p.index[which] >= bound)
      return std::unexpected("parameter index out of range");
    return static_cast<size_t>(p.index[which]);
  }

  template <typename T, size_t N>
  static std::expected<void, std::string> put(std::array<T, N>& a, std::expected<size_t, std::string> i, int64_t v) {
    // Takes the result of index() unopened, so that the callers can nest the two calls and an
    // index error comes back through here.
    if (!i) return std::unexpected(i.error());
    auto value = fit<T>(v);
    if (!value) return std::unexpected(value.error());
    a[*i] = *value;
    return {};
  }

  // Checks every index and the value before storing, so a refused parameter leaves the network
  // unchanged.
  std::expected<void, std::string> apply(const Parameter& p) {
    switch (p.kind) {
      case ParameterKind::FtBias:
        return put(layers_.ft_bias, index(p, 0, HALF_DIMENSIONS), p.value);
      case ParameterKind::FtWeight: {
        const auto feature = index(p, 0, FEATURE_COUNT);
        const auto dim = index(p, 1, HALF_DIMENSIONS);
        if (!feature || !dim) return std::unexpected("parameter index out of range");
        const auto value = fit<int16_t>(p.value);
        if (!value) return std::unexpected(value.error());
        // Rows are not stored, so the weight waits here until row() builds that feature. Setting
        // the same feature and dimension again replaces the value.
        row_overrides_[static_cast<int>(*feature)][static_cast<int>(*dim)] = *value;
        return {};
      }
      case ParameterKind::L1Bias:
        return put(layers_.l1_bias, index(p, 0, L1_OUTPUTS), p.value);
      case ParameterKind::L1Weight: {
        const auto o = index(p, 0, L1_OUTPUTS);
        const auto c = index(p, 1, TRANSFORMED_DIMENSIONS);
        if (!o || !c) return std::unexpected("parameter index out of range");
        // Both indices were checked separately above. A check of the combined offset alone would
        // let a too large input index land in the next output's weights.
        return put(layers_.l1_weight, *o * TRANSFORMED_DIMENSIONS + *c, p.value);
      }
      case ParameterKind::L2Bias:
        return put(layers_.l2_bias, index(p, 0, L2_OUTPUTS), p.value);
      case ParameterKind::L2Weight: {
        const auto o = index(p, 0, L2_OUTPUTS);
        const auto c = index(p, 1, L2_INPUTS);
        if (!o || !c) return std::unexpected("parameter index out of range");
        return put(layers_.l2_weight, *o * L2_INPUTS + *c, p.value);
      }
      case ParameterKind::OutputBias: {
        const auto value = fit<int32_t>(p.value);
        if (!value) return std::unexpected(value.error());
        layers_.output_bias = *value;
        return {};
      }
      case ParameterKind::OutputWeight:
        return put(layers_.output_weight, index(p, 0, OUTPUT_INPUTS), p.value);
    }
    return std::unexpected("unknown parameter");
  }

  void fill_random_layers() {
    // One stream serves all layers, so their order, their sizes and the number of draws are part
    // of what a seed means. Inserting a draw changes every parameter after it.
    uint64_t state = recipe_.seed;
    for (auto& v : layers_.ft_bias) v = draw<int16_t>(state, -16, 48);
    for (auto& v : layers_.l1_bias) v = draw<int32_t>(state, -1024, 1024);
    for (auto& v : layers_.l1_weight) v = draw<int8_t>(state, -16, 16);
    for (auto& v : layers_.l2_bias) v = draw<int32_t>(state, -256, 256);
    for (auto& v : layers_.l2_weight) v = draw<int8_t>(state, -48, 48);
    layers_.output_bias = draw<int32_t>(state, -512, 512);
    for (auto& v : layers_.output_weight) v = draw<int8_t>(state, -64, 64);
  }

  void copy_compact_layers(const CompactWeights& w) {
    // Only the layers are copied; row() asks the compact weights for feature rows when they are
    // written.
    layers_.ft_bias = w.ft_bias;
    layers_.l1_bias = w.l1_bias;
    layers_.l1_weight = w.l1_weight;
    layers_.l2_bias = w.l2_bias;
    layers_.l2_weight = w.l2_weight;
    layers_.output_bias = w.output_bias;
    layers_.output_weight = w.output_weight;
  }

  void fill_material_layers() {
    // Must be filled before row() is called in this mode, since row() takes the piece values from
    // here.
    material_ = material_of_features();
    for (int j = 0; j < MATERIAL_UNITS; ++j)
      layers_.ft_bias[size_t(j)] = static_cast<int16_t>(MATERIAL_OFFSET - ACTIVATION_MAX * j);
    for (int k = 0; k < L1_OUTPUTS / 2; ++k) {
      for (int b = 0; b < 2; ++b) {
        const int o = 2 * k + b;
        // The 64 * b term adds one half before the shift rounds down, which is how the pair splits
        // an odd X without loss: X = 1015 gives 507 for b = 0 and 508 for b = 1. The k term lowers
        // each further pair by one full activation after the shift.
        layers_.l1_bias[size_t(o)] = 64 * b - (ACTIVATION_MAX << L1_SHIFT) * k;
        // 64 has to be half of 1 << L1_SHIFT for the output to be X / 2. Only the 16 material
        // units are read; weights from the other inputs stay 0.
        for (int c = 0; c < MATERIAL_UNITS; ++c) layers_.l1_weight[size_t(o) * TRANSFORMED_DIMENSIONS + size_t(c)] = 64;
      }
    }
    // The division by 2 makes outputs 2i and 2i + 1 copy the same input: 6 and 7 both read input
    // 3.
    for (int o = 0; o < L2_OUTPUTS; ++o) layers_.l2_weight[size_t(o) * L2_INPUTS + size_t(o / 2)] = 64;
    layers_.output_weight.fill(120);
    // 120 x 2X at the balance 0, where X = MATERIAL_OFFSET.
    layers_.output_bias = -120 * 2 * MATERIAL_OFFSET;
  }

  // For an offset the caller has already checked. A plain size_t matches this overload exactly,
  // while the result of index() selects the other.
  template <typename T, size_t N>
  static std::expected<void, std::string> put(std::array<T, N>& a, size_t i, int64_t v) {
    auto value = fit<T>(v);
    if (!value) return std::unexpected(value.error());
    a[i] = *value;
    return {};
  }

  const NetworkRecipe& recipe_;
  Layers layers_;
  // Value of each piece feature without its king; stays zero outside Material mode.
  std::array<int32_t, PIECE_FEATURES> material_{};
  // Feature, then dimension, then weight. Holds just the weights set by parameters, so its size
  // follows their number and not the network's.
  std::map<int, std::map<int, int16_t>> row_overrides_;
};

// ---------------------------------------------------------------------------------------------------
// Sinks

// Passes the first `limit` bytes on and drops the rest: the truncated files.
class LimitedSink final : public ByteSink {
 public:
  LimitedSink(ByteSink& inner, uint64_t limit) : inner_(inner), left_(limit) {}
  void write(const void* data, size_t n) override {
    // The cast cannot lose bits, because left_ is used only when it is no larger than n.
    const size_t take = n < left_ ? n : static_cast<size_t>(left_);
    if (take > 0) inner_.write(data, take);
    // Once this reaches 0, later calls pass nothing on, so the writer above can go on without
    // knowing about the cut.
    left_ -= take;
  }
  void zeros(size_t n) override {
    const size_t take = n < left_ ? n : static_cast<size_t>(left_);
    if (take > 0) inner_.zeros(take);
    left_ -= take;
  }

 private:
  ByteSink& inner_;
  uint64_t left_;
};

// Appends to a vector owned by the caller, which must outlive the sink.
class VectorSink final : public ByteSink {
 public:
  explicit VectorSink(std::vector<std::byte>& bytes) : bytes_(bytes) {}
  void write(const void* data, size_t n) override {
    const auto* p = static_cast<const std::byte*>(data);
    bytes_.insert(bytes_.end(), p, p + n);
  }
  // Growing with resize() value-initialises the new bytes, so they are zero.
  void zeros(size_t n) override { bytes_.resize(bytes_.size() + n); }

 private:
  std::vector<std::byte>& bytes_;
};

// Buffers data, turns zero runs into holes, and fixes the length at the end.
class FileSink final : public ByteSink {
 public:
  // Borrows the descriptor: the caller opens it on an empty file at offset 0 and closes it after
  // finish().
  explicit FileSink(int fd) : fd_(fd) {}
  void write(const void* data, size_t n) override {
    const auto* p = static_cast<const std::byte*>(data);
    buffer_.insert(buffer_.end(), p, p + n);
    // Collects about 1 MiB before a system call, as rows arrive in small pieces.
    if (buffer_.size() >= (size_t{1} << 20)) flush();
  }
  void zeros(size_t n) override {
    // Buffered bytes belong before the hole, so they must reach the file before the offset moves.
    flush();
    // Seeking past the end writes nothing; the skipped range reads as zeros once something is
    // written after it or the length is set.
    if (lseek(fd_, static_cast<off_t>(n), SEEK_CUR) < 0) failed_ = true;
    size_ += n;
  }
  bool finish() {
    flush();
    // A seek alone does not lengthen a file, so a file that ends in a hole, such as one whose last
    // call was zeros(1), gets its full size only here. Call it once, after the last write; before
    // it, data may still be in the buffer.
    return !failed_ && ftruncate(fd_, static_cast<off_t>(size_)) == 0;
  }

 private:
  void flush() {
    const std::byte* p = buffer_.data();
    size_t left = buffer_.size();
    while (left > 0 && !failed_) {
      // write() may take fewer bytes than asked, so the loop goes on from where it stopped. A
      // failure is remembered, stops later writes and makes finish() return false.
      const ssize_t n = ::write(fd_, p, left);
      if (n <= 0) {
        failed_ = true;
        break;
      }
      p += n;
      left -= static_cast<size_t>(n);
    }
    size_ += buffer_.size();
    buffer_.clear();
  }

  int fd_;
  std::vector<std::byte> buffer_;
  uint64_t size_ = 0;
  bool failed_ = false;
};

void put_u32(ByteSink& sink, uint32_t v) {
  sink.write(&v, sizeof v);
}

template <typename T, size_t N>
void put_array(ByteSink& sink, const std::array<T, N>& a) {
  sink.write(a.data(), sizeof(T) * N);
}

// Writes everything after the description: the feature hash, biases and rows, then the layers hash
// and the layers from input to output. Weights follow the biases of their layer.
void write_body(const Network& net, const NetworkRecipe& recipe, ByteSink& sink) {
  const Layers& l = net.layers();
  put_u32(sink, FEATURE_HASH + (recipe.corruption == Corruption::BadFeatureHash ? 1 : 0));
  put_array(sink, l.ft_bias);
  std::array<int16_t, HALF_DIMENSIONS> row{};
  for (int feature = 0; feature < FEATURE_COUNT; ++feature) {
    // A zero row becomes a run the sink can represent cheaply, which in a file is a hole. The
    // length is the same either way, so later offsets do not move.
    if (net.row(feature, row))
      put_array(sink, row);
    else
      sink.zeros(sizeof row);
  }
  put_u32(sink, LAYERS_HASH + (recipe.corruption == Corruption::BadLayersHash ? 1 : 0));
  put_array(sink, l.l1_bias);
  put_array(sink, l.l1_weight);
  put_array(sink, l.l2_bias);
  put_array(sink, l.l2_weight);
  sink.write(&l.output_bias, sizeof l.output_bias);
  put_array(sink, l.output_weight);
  if (recipe.corruption == Corruption::ExtraByte) sink.zeros(1);
}

// Where a truncating corruption cuts the file; nothing for the others.
std::optional<uint64_t> cut_of(Corruption c, uint64_t description_bytes) {
  // Offset of the first byte after the description, from which the later cuts are counted.
  const uint64_t body = FILE_HEADER_BYTES + description_bytes;
  switch (c) {
    case Corruption::Empty:
      return 0;
    case Corruption::ShortHeader:
      return FILE_HEADER_BYTES - 1;
    case Corruption::HugeDescriptionLength:
    case Corruption::NoFeatureHash:
      // The file ends with the description. For the huge length, the header then announces far
      // more bytes than follow.
      return body;
    case Corruption::ShortDescription:
      return body - 1;
    case Corruption::ShortFeatures:
      return body + FEATURE_SECTION_BYTES - 1;
    case Corruption::NoLayersHash:
      // The cut falls exactly between the sections, so FEATURE_SECTION_BYTES has to include the
      // feature hash as well as the biases and rows.
      return body + FEATURE_SECTION_BYTES;
    case Corruption::ShortLayers:
      return body + FILE_BODY_BYTES - 1;
    default:
      // The remaining corruptions alter or add bytes instead of cutting, so the whole file is
      // written.
      return std::nullopt;
  }
}

std::expected<int64_t, std::string> number(std::string_view text) {
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  // The whole text has to be consumed: "12x", an empty field and a number beyond 64 bits are all
  // refused.
  if (ec != std::errc{} || end != text.data() + text.size()) return std::unexpected("not a number: " + std::string(text));
  return v;
}

struct ParameterName {
  std::string_view name;
  ParameterKind kind;
  // How many indices stand between the name and the value in a --set argument.
  size_t indices;
};
constexpr ParameterName PARAMETER_NAMES[] = {
    {"ft_bias", ParameterKind::FtBias, 1},       {"ft_weight", ParameterKind::FtWeight, 2},
    {"l1_bias", ParameterKind::L1Bias, 1},       {"l1_weight", ParameterKind::L1Weight, 2},
    {"l2_bias", ParameterKind::L2Bias, 1},       {"l2_weight", ParameterKind::L2Weight, 2},
    {"output_bias", ParameterKind::OutputBias, 0}, {"output_weight", ParameterKind::OutputWeight, 1},
};

struct CorruptionName {
  std::string_view name;
  Corruption corruption;
};
// Read by both parse_arguments() and usage_text(), so a new entry is accepted and listed at once.
constexpr CorruptionName CORRUPTION_NAMES[] = {
    {"empty", Corruption::Empty},
    {"short-header", Corruption::ShortHeader},
    {"bad-version", Corruption::BadVersion},
    {"bad-header-hash", Corruption::BadHeaderHash},
    {"huge-description-length", Corruption::HugeDescriptionLength},
    {"short-description", Corruption::ShortDescription},
    {"no-feature-hash", Corruption::NoFeatureHash},
    {"short-features", Corruption::ShortFeatures},
    {"bad-feature-hash", Corruption::BadFeatureHash},
    {"no-layers-hash", Corruption::NoLayersHash},
    {"short-layers", Corruption::ShortLayers},
    {"bad-layers-hash", Corruption::BadLayersHash},
    {"extra-byte", Corruption::ExtraByte},
};

// Splits at the colons, then reads indices and value by position: "ft_weight:5:3:-7" gives the
// indices 5 and 3 and the value -7. Ranges are not checked here but when the Network applies the
// parameter.
std::expected<Parameter, std::string> parse_parameter(std::string_view text) {
  std::vector<std::string_view> fields;
  for (size_t start = 0;;) {
    const size_t colon = text.find(':', start);
    // Without a further colon the count is npos, which takes the rest of the text. Even an empty
    // text yields one field, so fields[0] below exists.
    fields.push_back(text.substr(start, colon == std::string_view::npos ? colon : colon - start));
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  for (const ParameterName& p : PARAMETER_NAMES) {
    if (fields[0] != p.name) continue;
    // The 2 stands for the name and the value, so ft_weight needs four fields and output_bias two.
    if (fields.size() != p.indices + 2) return std::unexpected("wrong number of fields in --set " + std::string(text));
    Parameter parameter{p.kind, {}, 0};
    for (size_t i = 1; i < fields.size(); ++i) {
      auto v = number(fields[i]);
      if (!v) return std::unexpected(v.error());
      if (i + 1 < fields.size())
        parameter.index.push_back(*v);
      else
        parameter.value = *v;
    }
    return parameter;
  }
  return std::unexpected("unknown parameter in --set " + std::string(text));
}

}  // namespace

std::string default_description() {
  return architecture_text() + ";" + std::string(QUANTISATION_TAG);
}

std::expected<void, std::string> generate_network(const NetworkRecipe& recipe, ByteSink& out) {
  if (recipe.mode == NetworkMode::Expand && !recipe.compact) return std::unexpected("expand needs --weights");
  Network net(recipe);
  // Everything that can be refused is refused before the first byte goes out, so a sink receives
  // nothing from a bad recipe.
  if (auto r = net.apply(recipe.parameters); !r) return r;
  const std::string description = recipe.description.value_or(default_description());
  const auto cut = cut_of(recipe.corruption, description.size());
  // Without a cut the limit is the largest 64-bit number, which lets the whole file through.
  LimitedSink limited(out, cut.value_or(std::numeric_limits<uint64_t>::max()));
  ByteSink& sink = limited;
  put_u32(sink, FILE_VERSION + (recipe.corruption == Corruption::BadVersion ? 1 : 0));
  put_u32(sink, HEADER_HASH + (recipe.corruption == Corruption::BadHeaderHash ? 1 : 0));
  put_u32(sink, recipe.corruption == Corruption::HugeDescriptionLength
                    ? 0xFFFFFFFFu
                    : static_cast<uint32_t>(description.size()));
  sink.write(description.data(), description.size());
  // A cut at or before the end of the description would drop the whole body, so the costly
  // generation of rows is skipped.
  if (!cut || *cut > FILE_HEADER_BYTES + description.size()) write_body(net, recipe, sink);
  return {};
}

std::vector<std::byte> generate_network_bytes(const NetworkRecipe& recipe) {
  std::vector<std::byte> bytes;
  // The final 1 is for the extra byte and 256 is room for the description; a longer one merely
  // makes the vector grow.
  bytes.reserve(FILE_HEADER_BYTES + 256 + FILE_BODY_BYTES + 1);
  VectorSink sink(bytes);
  if (auto r = generate_network(recipe, sink); !r) {
    std::fprintf(stderr, "network recipe refused: %s\n", r.error().c_str());
    // There is no error result here, so callers must pass a recipe that generate_network()
    // accepts.
    std::abort();
  }
  return bytes;
}

CompactWeights material_compact_weights(uint32_t buckets) {
  CompactWeights w = CompactWeights::zero(buckets);
  const std::array<int32_t, PIECE_FEATURES> material = material_of_features();
  for (size_t p = 0; p < material.size(); ++p) {
    // The same weights that row() gives in Material mode, stored once for each piece feature
    // because they do not depend on the king. The rest of w stays as zero() made it.
    for (size_t j = 0; j < MATERIAL_UNITS; ++j)
      w.piece[p * HALF_DIMENSIONS + j] = static_cast<int16_t>(material[p] / MATERIAL_FT_GAIN_DIVISOR);
  }
  NetworkRecipe recipe;
  recipe.mode = NetworkMode::Material;
  // Built only for its layers, which keeps their formulas in one place. The recipe is declared
  // first and so outlives the reference to it.
  const Network network(recipe);
  const Layers& layers = network.layers();
  w.ft_bias = layers.ft_bias;
  w.l1_bias = layers.l1_bias;
  w.l1_weight = layers.l1_weight;
  w.l2_bias = layers.l2_bias;
  w.l2_weight = layers.l2_weight;
  w.output_bias = layers.output_bias;
  w.output_weight = layers.output_weight;
  return w;
}

std::expected<void, std::string> write_network_file(const NetworkRecipe& recipe, const std::string& path) {
  // The data goes to a neighbouring name and is renamed when complete, so a failed run leaves an
  // existing file at path untouched. Being in the same directory keeps the rename within one file
  // system.
  const std::string temporary = path + ".part";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return std::unexpected("cannot create " + temporary + ": " + std::strerror(errno));
  FileSink sink(fd);
  auto generated = generate_network(recipe, sink);
  const bool written = sink.finish();
  // Closing is done before the results are examined, so the descriptor is released on the error
  // paths too; a failed close counts as a failed write.
  const bool closed = ::close(fd) == 0;
  if (!generated || !written || !closed) {
    ::unlink(temporary.c_str());
    // A recipe error is reported in preference to a write error, as it is the more specific cause.
    return std::unexpected(!generated ? generated.error() : "cannot write " + temporary);
  }
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return std::unexpected("cannot rename " + temporary + " to " + path + ": " + std::strerror(errno));
  }
  return {};
}

std::expected<GeneratorOptions, std::string> parse_arguments(std::span<const std::string_view> args) {
  GeneratorOptions options;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    // Every option takes a value, so this comes before the name is looked at: an unknown option in
    // last place is reported as a missing value. A value is taken as it stands, even if it starts
    // with dashes.
    if (i + 1 >= args.size()) return std::unexpected("missing value after " + std::string(arg));
    const std::string_view value = args[++i];
    if (arg == "--out") {
      options.out = value;
    } else if (arg == "--mode") {
      if (value == "zero")
        options.recipe.mode = NetworkMode::Zero;
      else if (value == "random")
        options.recipe.mode = NetworkMode::Random;
      else if (value == "probe")
        options.recipe.mode = NetworkMode::Probe;
      else if (value == "material")
        options.recipe.mode = NetworkMode::Material;
      else if (value == "expand")
        options.recipe.mode = NetworkMode::Expand;
      else
        return std::unexpected("unknown mode " + std::string(value));
    } else if (arg == "--format") {
      if (value != "full" && value != "compact") return std::unexpected("unknown format " + std::string(value));
      options.compact = value == "compact";
    } else if (arg == "--weights") {
      auto weights = read_compact_weights_file(std::string(value));
      if (!weights) return std::unexpected(weights.error());
      options.recipe.compact = std::make_shared<const CompactWeights>(std::move(*weights));
    } else if (arg == "--bias") {
      auto v = number(value);
      if (!v) return std::unexpected(v.error());
      // Short for --set output_bias:N. Both go into the same list, so whichever comes last on the
      // command line wins.
      options.recipe.parameters.push_back({ParameterKind::OutputBias, {}, *v});
    } else if (arg == "--seed") {
      auto v = number(value);
      if (!v) return std::unexpected(v.error());
      // Negative seeds are accepted and wrap modulo 2^64: -1 becomes the largest 64-bit value.
      options.recipe.seed = static_cast<uint64_t>(*v);
    } else if (arg == "--set") {
      auto p = parse_parameter(value);
      if (!p) return std::unexpected(p.error());
      options.recipe.parameters.push_back(*p);
    } else if (arg == "--description") {
      options.recipe.description = std::string(value);
    } else if (arg == "--corrupt") {
      bool found = false;
      for (const CorruptionName& c : CORRUPTION_NAMES) {
        if (c.name == value) {
          options.recipe.corruption = c.corruption;
          found = true;
        }
      }
      if (!found) return std::unexpected("unknown corruption " + std::string(value));
    } else {
      return std::unexpected("unknown argument " + std::string(arg));
    }
  }
  // Checked after the loop because options may come in any order: --format compact may precede the
  // --mode it depends on.
  if (options.out.empty()) return std::unexpected("--out is required");
  if (options.compact && options.recipe.mode != NetworkMode::Material)
    return std::unexpected("--format compact writes the material network only");
  return options;
}

std::string usage_text() {
  std::string text =
      "usage: tavum-nngen --out PATH [--mode zero|random|probe|material|expand] [--weights PATH] [--bias N]\n"
      "                   [--seed N] [--format full|compact]\n"
      "                   [--set KIND:INDEX...:VALUE]... [--description TEXT] [--corrupt NAME]\n"
      "kinds: ft_bias:DIM, ft_weight:FEATURE:DIM (FEATURE = king x 1548 + number), l1_bias:O, l1_weight:O:I,\n"
      "       l2_bias:O, l2_weight:O:I, output_bias, output_weight:I\n"
      "corruptions:";
  // Appended piece by piece: g++ 12 reports a false overlap (-Wrestrict) for `" " + std::string(...)`.
  for (const CorruptionName& c : CORRUPTION_NAMES) {
    text += ' ';
    text += c.name;
  }
  text += '\n';
  return text;
}

}  // namespace engine::nngen
