// Reading speed of the KIF reader (grammar and normaliser) on a 5 MB record with many variations.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "kifu_convert/kif_reader.hpp"

namespace {

// A main line of kings stepping aside and back, with times and comments, then variation blocks of
// ordinary opening moves branching wherever Black is to move from the start position. The blocks
// are written from the last branch point back to the first, so each hangs on the main line.
std::string many_variations_record(std::size_t target_bytes) {
  const char* const kWalk[] = {"４八玉(59)", "４二玉(51)", "５九玉(48)", "５一玉(42)"};
  const char* const kOpening[] = {"７六歩(77)", "３四歩(33)", "２六歩(27)", "８四歩(83)",
                                  "２五歩(26)", "８五歩(84)", "７八金(69)", "３二金(41)"};
  std::string main_line = "手合割：平手\n先手：Sente\n後手：Gote\n手数----指手---------消費時間--\n";
  std::size_t ply = 0;
  std::vector<std::string> blocks;
  std::size_t block_bytes = 0;
  while (main_line.size() + block_bytes < target_bytes) {
    for (std::size_t step = 0; step < 4; ++step) {
      ++ply;
      main_line += "   " + std::to_string(ply) + " " + kWalk[step] +
                   "   ( 0:01/00:00:" + std::to_string(10 + ply % 50) + ")\n*comment on move " +
                   std::to_string(ply) + "\n";
    }
    std::string block = "\n変化：" + std::to_string(ply - 3) + "手\n";
    for (std::size_t i = 0; i < 8; ++i) {
      block += "   " + std::to_string(ply - 3 + i) + " " + kOpening[i] + "   ( 0:02/00:00:0" +
               std::to_string(i) + ")\n*a comment in the variation\n";
    }
    block_bytes += block.size();
    blocks.push_back(std::move(block));
  }
  std::string text = main_line + "まで" + std::to_string(ply) + "手で中断\n";
  for (auto block = blocks.rbegin(); block != blocks.rend(); ++block)
    text += *block;
  return text;
}

void BM_ReadKifManyVariations(benchmark::State& state) {
  const std::string text = many_variations_record(5 * 1024 * 1024);
  for (auto _ : state) {
    auto record = kifu_convert::read_kif_text(text);
    if (!record) state.SkipWithError("the record was refused");
    benchmark::DoNotOptimize(record);
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ReadKifManyVariations)->Unit(benchmark::kMillisecond);

}  // namespace
