/*
 * Reads pairs of input and output files in step, one fixed-size record from each input per round,
 * and copies the whole round to the outputs when the first input's position has no check and no
 * capture. The arguments are parsed and the outputs compared with the inputs before a file is
 * opened. A fatal problem prints an error line and returns without a summary; a short or uneven
 * end prints a warning, and the rounds before it are still closed and summed up.
 */
#include "book/filter_quiet.hpp"

#include <sys/stat.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "movegen.hpp"
#include "position.hpp"

namespace engine {
namespace {

using Record = std::array<char, TRAINING_RECORD_BYTES>;

enum class ReadStatus { Ok, End, Truncated };

// Quotes text for a JSON report. Bytes from 0x80 up pass through unchanged; without the unsigned
// cast a signed char would make them negative and send them to the control-character branch.
std::string json_string(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20) {
      static constexpr char HEX[] = "0123456789abcdef";
      out += "\\u00";
      out += HEX[u >> 4];
      out += HEX[u & 15];
    } else {
      out += c;
    }
  }
  return out + "\"";
}

void print(std::ostream& out, const std::string& line) {
  out << line << std::endl;
}

// The file's identity, when it exists.
std::optional<std::pair<dev_t, ino_t>> identity(const std::string& path) {
  // stat follows symbolic links, so a link and its target give the same device and inode.
  struct stat st{};
  if (::stat(path.c_str(), &st) != 0) return std::nullopt;
  return std::pair{st.st_dev, st.st_ino};
}

// Whether the position of a packed record is quiet; a record that is no sound position is not.
bool is_quiet(const Record& record) {
  PackedSfen packed;
  std::memcpy(packed.data.data(), record.data(), packed.data.size());
  Position pos;
  StateInfo state;
  if (pos.set_from_packed_sfen(packed, &state) != PACKED_SFEN_OK) return false;
  // A side in check may have no capture at all, so the capture count alone would let such a
  // position through.
  if (pos.in_check()) return false;
  MoveList captures;
  captures.last = generate<GenKind::CAPTURES>(pos, captures.moves);
  return captures.size() == 0;
}

std::string summary(uint64_t total, uint64_t kept) {
  std::ostringstream rate;
  // No records give 0 instead of a division by zero; the stream's default of six significant
  // digits prints 1/3 as 0.333333 and 2/5 as 0.4.
  rate << (total == 0 ? 0.0 : static_cast<double>(kept) / static_cast<double>(total));
  return "{\"total\":" + std::to_string(total) + ",\"kept\":" + std::to_string(kept) +
         ",\"quiet_rate\":" + rate.str() + "}";
}

}  // namespace

void filter_quiet(std::istream& words, std::ostream& out, std::ostream& err) {
  std::vector<std::string> in_paths, out_paths;
  bool check_pair = true;
  std::string token;
  while (words >> token) {
    std::string value;
    // An option that ends the words leaves `value` empty, and the empty path still counts: "--in"
    // alone gives one input and no output.
    if (token == "--in" || token == "--out" || token == "--check-pair") words >> value;
    if (token == "--in") {
      in_paths.push_back(value);
    } else if (token == "--out") {
      out_paths.push_back(value);
    } else if (token == "--check-pair") {
      check_pair = value == "1" || value == "true" || value == "on";
    } else {
      err << "filter_quiet: unknown token: " << token << std::endl;
      print(out, "{\"error\":\"unknown token\",\"token\":" + json_string(token) + "}");
      return;
    }
  }
  if (in_paths.empty() || in_paths.size() != out_paths.size()) {
    print(out, "{\"error\":\"in/out count mismatch\",\"n_in\":" + std::to_string(in_paths.size()) +
                   ",\"n_out\":" + std::to_string(out_paths.size()) + "}");
    return;
  }
  // Opening an output truncates it: one that is an input would be lost before it is read.
  for (const std::string& o : out_paths) {
    const auto out_id = identity(o);
    if (!out_id) continue;
    for (const std::string& i : in_paths) {
      // An input that does not exist has no identity and never matches here; it is reported when
      // it is opened.
      if (identity(i) == out_id) {
        print(out, "{\"error\":\"output is an input\",\"path\":" + json_string(o) + "}");
        return;
      }
    }
  }

  const size_t pairs = in_paths.size();
  std::vector<std::unique_ptr<std::ifstream>> inputs;
  std::vector<std::unique_ptr<std::ofstream>> outputs;
  for (size_t p = 0; p < pairs; ++p) {
    inputs.push_back(std::make_unique<std::ifstream>(in_paths[p], std::ios::binary));
    if (!*inputs.back()) {
      print(out, "{\"error\":\"cannot open in\",\"path\":" + json_string(in_paths[p]) + "}");
      return;
    }
    outputs.push_back(std::make_unique<std::ofstream>(out_paths[p], std::ios::binary | std::ios::trunc));
    if (!*outputs.back()) {
      print(out, "{\"error\":\"cannot open out\",\"path\":" + json_string(out_paths[p]) + "}");
      return;
    }
  }

  const bool compare_pairs = check_pair && pairs >= 2;
  std::vector<Record> records(pairs);
  std::vector<ReadStatus> status(pairs);
  uint64_t total = 0, kept = 0;
  for (;;) {
    size_t ended = 0;
    for (size_t p = 0; p < pairs; ++p) {
      inputs[p]->read(records[p].data(), static_cast<std::streamsize>(TRAINING_RECORD_BYTES));
      const auto got = static_cast<size_t>(inputs[p]->gcount());
      // A file of 100 bytes gives Ok, Ok and then Truncated with 20 bytes; one of 80 gives Ok, Ok,
      // End.
      status[p] = got == TRAINING_RECORD_BYTES ? ReadStatus::Ok : got == 0 ? ReadStatus::End : ReadStatus::Truncated;
      if (status[p] == ReadStatus::End) ++ended;
    }
    bool warned = false;
    for (size_t p = 0; p < pairs && !warned; ++p) {
      if (status[p] != ReadStatus::Truncated) continue;
      // `total` counts complete rounds only, so after two of them the broken one is record 3.
      print(out, "{\"warning\":\"truncated input record\",\"pair\":" + std::to_string(p) +
                     ",\"record\":" + std::to_string(total + 1) + "}");
      warned = true;
    }
    if (!warned && ended != 0 && ended != pairs) {
      print(out, "{\"warning\":\"eof/ok mismatch across pairs\",\"record\":" + std::to_string(total + 1) + "}");
      warned = true;
    }
    if (warned || ended == pairs) break;

    const uint64_t record = ++total;
    if (compare_pairs) {
      for (size_t p = 1; p < pairs; ++p) {
        // Only the packed position must agree; the bytes after it may differ from pair to pair.
        if (std::memcmp(records[p].data(), records[0].data(), static_cast<size_t>(PACKED_SFEN_BYTES)) == 0) continue;
        print(out, "{\"error\":\"sfen mismatch at record\",\"record\":" + std::to_string(record) +
                       ",\"pair\":" + std::to_string(p) + "}");
        return;
      }
    }
    // `total` has already grown, so a dropped record still lowers the rate.
    if (!is_quiet(records[0])) continue;
    for (size_t p = 0; p < pairs; ++p)
      outputs[p]->write(records[p].data(), static_cast<std::streamsize>(TRAINING_RECORD_BYTES));
    for (size_t p = 0; p < pairs; ++p) {
      if (*outputs[p]) continue;
      print(out, "{\"error\":\"write failed\",\"pair\":" + std::to_string(p) + ",\"record\":" +
                     std::to_string(record) + "}");
      return;
    }
    ++kept;
  }
  // The last buffered records reach the files only now: a failure here is a failed write too.
  for (size_t p = 0; p < pairs; ++p) {
    outputs[p]->close();
    if (*outputs[p]) continue;
    print(out, "{\"error\":\"write failed\",\"pair\":" + std::to_string(p) + ",\"record\":" +
                   std::to_string(total) + "}");
    return;
  }
  print(out, summary(total, kept));
}

}  // namespace engine
