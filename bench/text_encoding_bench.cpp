// Decoding and encoding 10 MB of Japanese record text, in MB/s of input.
#include <benchmark/benchmark.h>

#include <string>

#include "kifu_convert/text_encoding.hpp"

namespace {

constexpr std::size_t kTextBytes = 10 * 1000 * 1000;

// Built on the first call and then kept, so later calls only hand back the reference.
const std::string& japanese_utf8() {
  static const std::string text = [] {
    const std::string line =
        "   1 ７六歩(77)   ( 0:01/00:00:01)\n*角道を開ける一手。先手の居飛車、後手は振り飛車を目指す。\n"
        "   2 ３四歩(33)   ( 0:02/00:00:02)\n&しおり　同　銀右成\n";
    std::string out;
    // Whole lines are appended, so no multi-byte character is cut; the text may pass the target by
    // less than one `line`.
    while (out.size() < kTextBytes)
      out += line;
    return out;
  }();
  return text;
}

// Each character of the sample needs a Shift JIS form, because the encoder's result is
// dereferenced at once.
const std::string& japanese_shift_jis() {
  static const std::string bytes = *kifu_convert::encode_shift_jis(japanese_utf8());
  return bytes;
}

// The counter multiplies by the iterations and divides by the time: 10 MB handled in 5 ms per pass
// shows as 2000.
void report(benchmark::State& state, std::size_t bytes) {
  state.counters["MB/s"] =
      benchmark::Counter(static_cast<double>(bytes) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}

// The input is fetched ahead of the loop, which keeps building it out of the timing.
void BM_DecodeShiftJis(benchmark::State& state) {
  const std::string& bytes = japanese_shift_jis();
  for (auto _ : state)
    benchmark::DoNotOptimize(kifu_convert::decode(bytes, kifu_convert::Encoding::ShiftJis));
  report(state, bytes.size());
}

void BM_DecodeUtf8(benchmark::State& state) {
  const std::string& bytes = japanese_utf8();
  for (auto _ : state)
    benchmark::DoNotOptimize(kifu_convert::decode(bytes, kifu_convert::Encoding::Utf8));
  report(state, bytes.size());
}

void BM_EncodeShiftJis(benchmark::State& state) {
  const std::string& text = japanese_utf8();
  for (auto _ : state)
    benchmark::DoNotOptimize(kifu_convert::encode_shift_jis(text));
  // Counts the UTF-8 read, not the shorter Shift JIS written.
  report(state, text.size());
}

BENCHMARK(BM_DecodeShiftJis)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeUtf8)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EncodeShiftJis)->Unit(benchmark::kMillisecond);

}  // namespace
