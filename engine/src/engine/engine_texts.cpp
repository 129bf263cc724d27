// The texts of the common engine: the answer to "usi", the board picture, the SFEN and colour flip of
// the root position, and the thread texts.
#include <fstream>
#include <iostream>
#include <sstream>

#include "engine/engine.hpp"
#include "util/process.hpp"

namespace engine {
namespace {

#if defined(TAVUM_ENGINE_AVX2)
constexpr std::string_view INSTRUCTION_SET = "AVX2";
#else
constexpr std::string_view INSTRUCTION_SET = "";
#endif

}  // namespace

void Engine::usi() {
  {
    const std::lock_guard lock(output_lock);
    std::cout << "id name ";
    const std::string engine_name = get_engine_name();
    const std::string eval_name = get_eval_name();
    std::string name, author;
    // The name file is the installer's: it sits in the working directory, not in the program folder.
    std::ifstream name_file("engine_name.txt");
    if (!name_file) {
      name = engine_name;
      if (!eval_name.empty()) name += " " + eval_name;
      name += " " + get_engine_version() + " 64" + std::string(INSTRUCTION_SET) + " TOURNAMENT";
      author = get_engine_author();
    } else {
      name = "default engine";
      author = "default author";
      // An empty file keeps both defaults; a name line without a line end keeps the default author,
      // a name line ended by a line end but no author line gives an empty author.
      if (name_file.peek() != std::char_traits<char>::eof()) std::getline(name_file, name);
      std::getline(name_file, author);
    }
    std::cout << name << "\nid author " << author << options.usi_option_lines() << std::endl;
  }
  write_line("usiok");
}

std::string Engine::sfen() {
  return pos.sfen(pos.game_ply);
}

void Engine::flip() {
  // The current record is reused: it no longer links to the earlier positions.
  (void)pos.set(pos.flipped_sfen(pos.game_ply), pos.state());
}

std::string Engine::display() {
  std::ostringstream out;
  for (int rank = RANK_1; rank <= RANK_9; ++rank) {
    for (int file = FILE_9; file >= FILE_1; --file)
      out << PIECE_NAMES_JP[pos.board[make_square(static_cast<File>(file), static_cast<Rank>(rank))]];
    out << '\n';
  }
  out << "先手 手駒 : " << pos.hand[BLACK] << " , 後手 手駒 : " << pos.hand[WHITE] << '\n';
  out << "手番 = " << (pos.side_to_move == BLACK ? "先手" : "後手") << '\n';
  out << "sfen " << sfen() << '\n';
  return out.str();
}

std::string Engine::thread_binding_text() {
  std::string text;
  for (const auto& [bound, cpus] : thread_counts_by_numa_node()) {
    if (!text.empty()) text += ':';
    text += std::to_string(bound) + "/" + std::to_string(cpus);
  }
  return text;
}

std::string Engine::thread_binding_information() {
  const size_t count = search_thread_count();
  std::string text = "Using " + std::to_string(count) + (count >= 2 ? " threads" : " thread");
  if (const std::string binding = thread_binding_text(); !binding.empty())
    text += " with NUMA node thread binding: " + binding;
  return text;
}

}  // namespace engine
