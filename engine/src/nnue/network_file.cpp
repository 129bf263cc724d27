/*
 * Turns the bytes of a source into a ParsedNetwork in one forward pass: fixed header, description
 * text, feature transformer, then the layers. Each step consumes what it reads or skips, so the
 * order of the steps is the file's layout. parse() returns the result code, while the output lines
 * and the image gather in result_, which run() moves out. The read wrappers note a failing source
 * in read_failed, and that flag silences the section messages. The image is handed over only after
 * the last check has passed.
 */
#include "nnue/network_file.hpp"

#include <array>
#include <bit>
#include <cstring>
#include <utility>

#include "nnue/architecture.hpp"

namespace engine {

// The 16-bit and 32-bit parameters are read into the image byte for byte, so the host's byte order
// must be the file's. Only the header words and section hashes go through little_endian_u32.
static_assert(std::endian::native == std::endian::little, "the file's integers are read in place");

namespace {

constexpr std::string_view FEATURE_READ_FAILED = "info string NNUE feature params read failed: FileReadError";
constexpr std::string_view LAYERS_READ_FAILED =
    "info string NNUE network params read failed at stack 0: FileReadError";
constexpr std::string_view HASH_WARNING = "info string Warning : nn.bin hash mismatch.";

// Built byte by byte, so p needs no alignment. Each byte is widened to uint32_t before its shift,
// which keeps a high top byte out of a sign bit. The bytes 01 02 00 00 give 1 + 2 * 256 = 513.
uint32_t little_endian_u32(const unsigned char* p) {
  return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// File text goes into one output line: a line break in it would start a line of its own on the
// protocol stream, so line breaks are shown as blanks.
std::string printable(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return out;
}

class Parser {
 public:
  explicit Parser(ByteSource& source) : source_(source) {}

  // To be called once per Parser: result_ is moved out at the end. parse() fills the lines and
  // image of the same object whose code is set here.
  ParsedNetwork run() {
    result_.code = parse();
    return std::move(result_);
  }

 private:
  ResultCode parse() {
    std::array<unsigned char, nnue::FILE_HEADER_BYTES> header{};
    // Testing the size first makes a short file a plain FileReadError; read_failed stays false, as
    // no read was tried.
    if (source_.remaining() < header.size()) return ResultCode::FileReadError;
    if (!read(header.data(), header.size())) return ResultCode::FileReadError;
    const uint32_t version = little_endian_u32(header.data());
    const uint32_t header_hash = little_endian_u32(header.data() + 4);
    const uint32_t description_length = little_endian_u32(header.data() + 8);
    if (version != nnue::FILE_VERSION) {
      line("info string NNUE header version mismatch: expected " + std::to_string(nnue::FILE_VERSION) + " got " +
           std::to_string(version));
      return ResultCode::FileMissMatch;
    }
    // Checked before the text is allocated: the length is the file's word, the size is the truth.
    if (description_length > source_.remaining()) return ResultCode::FileReadError;
    std::string description(description_length, '\0');
    if (!read(description.data(), description.size())) return ResultCode::FileReadError;
    // A different header hash only warns and parsing goes on. The test waits until the description
    // is read because the warning quotes it.
    if (header_hash != nnue::HEADER_HASH) {
      line("info string Warning: NNUE hash mismatch: expected " + std::to_string(nnue::HEADER_HASH) + " got " +
           std::to_string(header_hash) + " arch_in_file=" + printable(description) +
           " arch_expected=" + nnue::architecture_text());
    }
    // tag.text may be a view into description, so description must stay alive and unchanged while
    // tag is in use.
    const QuantisationTag tag = quantisation_tag(description);
    if (tag.text != nnue::QUANTISATION_TAG) {
      line("info string Error : NNUE quantisation tag mismatch: file " + printable(tag.text) +
           (tag.tagged ? "" : " (untagged)") + " build " + std::string(nnue::QUANTISATION_TAG) +
           " (refusing to load)");
      return ResultCode::FileMissMatch;
    }

    // Only a body of the exact size is read; a short or long one is walked over by its length, so it
    // gives the same lines and codes without the image being allocated.
    const bool exact = source_.remaining() == nnue::FILE_BODY_BYTES;
    ZeroedBlock image;
    if (exact) {
      image = ZeroedBlock::allocate(nnue::IMAGE_BYTES);
      if (!image) return ResultCode::MemoryAllocationError;
    }
    // Without an exact body this wraps a null pointer, so net may be used only in the branches
    // guarded by exact.
    const NetworkImage net{image.data()};

    uint32_t hash = 0;
    if (!read_hash(hash)) return failed(FEATURE_READ_FAILED);
    // The warning is added before the size test below, so a file with a wrong hash that also ends
    // inside this section gives both lines, in this order.
    if (hash != nnue::FEATURE_HASH) line(std::string(HASH_WARNING));
    if (source_.remaining() < nnue::FT_BIAS_BYTES + nnue::FT_WEIGHT_BYTES) return failed(FEATURE_READ_FAILED);
    if (exact) {
      if (!read(net.ft_biases(), nnue::FT_BIAS_BYTES) || !read_into_zeroed(net.ft_weights(), nnue::FT_WEIGHT_BYTES))
        return ResultCode::FileReadError;
    } else {
      source_.skip(nnue::FT_BIAS_BYTES + nnue::FT_WEIGHT_BYTES);
    }

    if (!read_hash(hash)) return failed(LAYERS_READ_FAILED);
    if (hash != nnue::LAYERS_HASH) line(std::string(HASH_WARNING));
    if (source_.remaining() < nnue::LAYER_PARAMETER_BYTES) return failed(LAYERS_READ_FAILED);
    if (exact) {
      if (!read_layers(net)) return ResultCode::FileReadError;
    } else {
      source_.skip(nnue::LAYER_PARAMETER_BYTES);
    }

    if (source_.remaining() > 0) return ResultCode::FileCloseError;
    result_.image = std::move(image);
    return ResultCode::Success;
  }

  // Biases and output weights keep the file's order and go straight into the image. The two weight
  // matrices are stored output by output in the file but regrouped in the image, so they pass
  // through local buffers first.
  bool read_layers(const NetworkImage& net) {
    std::array<int8_t, nnue::L1_WEIGHT_BYTES> l1{};
    std::array<int8_t, nnue::L2_WEIGHT_BYTES> l2{};
    if (!read(net.l1_biases(), nnue::L1_BIAS_BYTES) || !read(l1.data(), l1.size()) ||
        !read(net.l2_biases(), nnue::L2_BIAS_BYTES) || !read(l2.data(), l2.size()) ||
        !read(net.output_bias(), nnue::OUTPUT_BIAS_BYTES) ||
        !read(net.output_weights(), nnue::OUTPUT_WEIGHT_BYTES))
      return false;
    for (int o = 0; o < nnue::L1_OUTPUTS; ++o) {
      // With 1536 inputs, the weight of output 2 and input 5 is at 2 * 1536 + 5 = 3077 in the
      // buffer; l1_weight_offset gives its place in the image.
      for (int c = 0; c < nnue::TRANSFORMED_DIMENSIONS; ++c)
        net.l1_weights()[nnue::l1_weight_offset(o, c)] = l1[size_t(o) * nnue::TRANSFORMED_DIMENSIONS + size_t(c)];
    }
    for (int o = 0; o < nnue::L2_OUTPUTS; ++o) {
      for (int c = 0; c < nnue::L2_INPUTS; ++c)
        net.l2_weights()[nnue::l2_weight_offset(o, c)] = l2[size_t(o) * nnue::L2_INPUTS + size_t(c)];
    }
    return true;
  }

  // Too few bytes left returns false without setting read_failed, so failed() still prints its
  // line; a read that fails sets the flag and the line is dropped. hash is unchanged on failure.
  bool read_hash(uint32_t& hash) {
    std::array<unsigned char, nnue::HASH_BYTES> word{};
    if (source_.remaining() < word.size() || !read(word.data(), word.size())) return false;
    hash = little_endian_u32(word.data());
    return true;
  }

  bool read(void* destination, size_t n) {
    if (source_.read(destination, n)) return true;
    result_.read_failed = true;
    return false;
  }

  bool read_into_zeroed(void* destination, size_t n) {
    if (source_.read_into_zeroed(destination, n)) return true;
    result_.read_failed = true;
    return false;
  }

  ResultCode failed(std::string_view message) {
    // After a failed system read the lines do not matter: the loader reports the file as not read.
    if (!result_.read_failed) line(std::string(message));
    return ResultCode::FileReadError;
  }

  void line(std::string text) { result_.lines.push_back(std::move(text)); }

  ByteSource& source_;
  ParsedNetwork result_;
};

}  // namespace

// The text is a view into description or the constant tag, so the caller must keep the
// description's storage alive. In "a;L1QB=64/i8;b" start is 2 and end is 12, which gives the ten
// characters between them.
QuantisationTag quantisation_tag(std::string_view description) {
  const size_t start = description.find(nnue::TAG_PREFIX);
  if (start == std::string_view::npos) return {nnue::UNTAGGED_QUANTISATION, false};
  const size_t end = description.find(';', start);
  return {description.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start), true};
}

ParsedNetwork parse_network(ByteSource& source) {
  return Parser(source).run();
}

}  // namespace engine
