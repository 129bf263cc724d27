// Reading many small KIF records from their bytes: decoding (a byte-order mark, else UTF-8, else
// Shift_JIS), the KIF grammar and the normaliser, record after record, in MB/s of file bytes. The
// corpus is every KIF record of the shared fixtures, most of them a few kilobytes long.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "kifu_convert/kif_reader.hpp"
#include "kifu_convert/text_encoding.hpp"

namespace {

std::optional<std::string> decode_record(std::string_view bytes) {
  for (kifu_convert::Encoding encoding : {kifu_convert::Encoding::Utf8, kifu_convert::Encoding::ShiftJis}) {
    if (auto text = kifu_convert::decode_with_bom(bytes, encoding)) return std::move(*text);
  }
  return std::nullopt;
}

// The bytes of every KIF fixture the reader accepts, in name order so runs compare.
const std::vector<std::string>& corpus() {
  static const std::vector<std::string> records = [] {
    std::vector<std::filesystem::path> paths;
    std::error_code error;
    for (const auto& entry :
         std::filesystem::directory_iterator(std::string(TAVUM_FIXTURES_DIR) + "/records", error)) {
      const std::string extension = entry.path().extension().string();
      if (extension == ".kif" || extension == ".kifu") paths.push_back(entry.path());
    }
    std::ranges::sort(paths);
    std::vector<std::string> accepted;
    for (const auto& path : paths) {
      std::ifstream in(path, std::ios::binary);
      std::stringstream bytes;
      bytes << in.rdbuf();
      std::optional<std::string> text = decode_record(bytes.str());
      if (text && kifu_convert::read_kif_text(*text)) accepted.push_back(bytes.str());
    }
    return accepted;
  }();
  return records;
}

void report(benchmark::State& state, std::size_t bytes) {
  state.counters["MB/s"] =
      benchmark::Counter(static_cast<double>(bytes) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
  state.counters["records"] = static_cast<double>(corpus().size());
}

std::size_t corpus_bytes() {
  std::size_t total = 0;
  for (const std::string& bytes : corpus())
    total += bytes.size();
  return total;
}

void BM_ReadKifCorpusFromBytes(benchmark::State& state) {
  if (corpus().empty()) {
    state.SkipWithError("no KIF fixtures found in " TAVUM_FIXTURES_DIR "/records");
    return;
  }
  for (auto _ : state) {
    for (const std::string& bytes : corpus()) {
      std::optional<std::string> text = decode_record(bytes);
      auto record = kifu_convert::read_kif_text(*text);
      benchmark::DoNotOptimize(record);
    }
  }
  report(state, corpus_bytes());
}

// The decoding alone, to tell its share from the reader's.
void BM_DecodeKifCorpus(benchmark::State& state) {
  for (auto _ : state) {
    for (const std::string& bytes : corpus())
      benchmark::DoNotOptimize(decode_record(bytes));
  }
  report(state, corpus_bytes());
}

BENCHMARK(BM_ReadKifCorpusFromBytes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeKifCorpus)->Unit(benchmark::kMillisecond);

}  // namespace
