// Reading "nn.bin": the header, the description with its quantisation tag, the feature transformer and
// the layers, into a fresh network image. Every check gives its result code and the exact lines the
// loader prints, as values; nothing is printed here.
//
//   MemoryByteSource source(file_bytes);
//   ParsedNetwork parsed = parse_network(source);
//   for (const std::string& line : parsed.lines) print(line);
//   if (parsed.code == ResultCode::Success) storage.install(std::move(parsed.image), sharing);
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "nnue/byte_source.hpp"
#include "nnue/network_image.hpp"
#include "util/result_code.hpp"

namespace engine {

struct ParsedNetwork {
  ResultCode code = ResultCode::FileReadError;
  // The lines printed while parsing, in order ("info string NNUE header version mismatch: ...").
  std::vector<std::string> lines;
  // The image; set only for Success.
  ZeroedBlock image;
  // A system read failed: the file was not read whole, whatever the code says.
  bool read_failed = false;
};

// Parses one file. The size is checked before anything is allocated: a description longer than the rest
// of the file and a file too short for its body give FileReadError, a file with bytes after the output
// layer FileCloseError, without the image being allocated or the body read.
ParsedNetwork parse_network(ByteSource& source);

// The tag of a description: from the first "L1QB=" up to the next ';' or the end; "L1QB=64/i8" when
// there is none (then `tagged` is false).
struct QuantisationTag {
  std::string_view text;
  bool tagged;
};
QuantisationTag quantisation_tag(std::string_view description);

}  // namespace engine
