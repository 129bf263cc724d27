#include "book/peta_shock.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "book/book_line.hpp"
#include "movegen.hpp"
#include "position.hpp"
#include "usi/output_lines.hpp"
#include "util/line_scanner.hpp"
#include "util/path.hpp"
#include "util/process.hpp"
#include "util/strings.hpp"
#include "util/text_reader.hpp"
#include "util/text_writer.hpp"
#include "zobrist.hpp"

namespace engine {
namespace {

using ValueDepth = PetaShock::ValueDepth;

constexpr int16_t VALUE_LIMIT = 32000;
constexpr int16_t VALUE_NO_EDGE = 32767;
constexpr int16_t VALUE_BEST_START = -32767;
constexpr uint16_t DEPTH_UNRESOLVED = PetaShock::DEPTH_UNRESOLVED;
constexpr uint16_t DEPTH_REPETITION = PetaShock::DEPTH_REPETITION;
constexpr uint16_t DEPTH_PERPETUAL = PetaShock::DEPTH_PERPETUAL_CHECK;
constexpr int CONST_PASSES = 256;
constexpr int LOOP_MARK_PASSES = 256;
constexpr int PROPAGATION_ROUNDS = 356;
constexpr uint16_t PROPAGATION_DEPTH_LIMIT = 256;
// A count in the book's second line beyond this is not reserved for: it would only cost memory.
constexpr int32_t MAX_RESERVED_NODES = 50'000'000;

// Whether `candidate` takes the place of `best` when the best of a list of pairs is chosen: the greater
// value; on equal values the shorter line when the side to move is not worse than a draw, the longer one
// when it is, and never a line that ends in a perpetual check.
bool replaces(ValueDepth candidate, ValueDepth best) {
  if (candidate.value != best.value) return candidate.value > best.value;
  if (candidate.depth == DEPTH_PERPETUAL) return false;
  if (best.depth == DEPTH_PERPETUAL) return true;
  return best.value < 0 ? candidate.depth > best.depth : candidate.depth < best.depth;
}

// The parent's pair of the best edge pair: the value seen from the other side, one ply more, and depths
// from `cap_above` on counted as unresolved.
ValueDepth parent_pair(ValueDepth best, uint32_t cap_above) {
  const uint32_t depth = uint32_t{best.depth} + 1;
  return {static_cast<int16_t>(-best.value),
          static_cast<uint16_t>(depth > cap_above ? DEPTH_UNRESOLVED : depth)};
}
constexpr uint32_t CAP_AT_UNRESOLVED = DEPTH_UNRESOLVED - 1;  // 9999 or more becomes 9999

// A move seen from the other side of the board; no move stays no move.
Move16 turn_move(Move16 move) {
  const uint32_t m = move;
  if (m == 0) return MOVE16_NONE;
  const uint32_t to = 80u - (m & 0x7fu);
  if (is_drop(m)) return static_cast<Move16>((m & 0x3f80u) | MOVE_DROP | (to & 0x7fu));
  const uint32_t from = 80u - ((m >> 7) & 0x7fu);
  return static_cast<Move16>((m & MOVE_PROMOTE) | ((from & 0x7fu) << 7) | (to & 0x7fu));
}

// A book move's text as the builder reads it; no move for the words of no move and for non-moves.
Move16 read_move(const std::string& text) {
  if (text == "none" || text == "None" || text == "resign") return MOVE16_NONE;
  return to_move16(text);
}

// The key of the position after a legal move, computed from the parent's keys without making the move.
Key child_key(const Position& pos, Move m) {
  const Color us = pos.side_to_move;
  const Square to = to_sq(m);
  Key board_key = pos.state()->board_key ^ ZobristKeys::side;
  Key hand_key = pos.state()->hand_key;
  if (is_drop(m)) {
    const Piece kind = move_dropped_piece(m);
    board_key ^= ZobristKeys::psq[make_piece(us, kind)][to];
    hand_key -= ZobristKeys::hand[us][kind];
  } else {
    const Square from = from_sq(m);
    const Piece captured = pos.piece_on(to);
    if (captured != NO_PIECE) {
      board_key ^= ZobristKeys::psq[captured][to];
      hand_key += ZobristKeys::hand[us][raw_type_of(captured)];
    }
    board_key ^= ZobristKeys::psq[pos.piece_on(from)][from] ^ ZobristKeys::psq[moved_after_piece(m)][to];
  }
  return board_key ^ hand_key;
}

// The SFEN without trailing blanks, the ply and the blanks before it.
std::string without_ply(std::string_view sfen) {
  return make_book_key(sfen, true);
}

}  // namespace

template <class T>
bool PetaShock::SmallVector<T>::push_back(const T& value) {
  if (size_ == capacity_) {
    const uint32_t grown = capacity_ == 0 ? 1u : uint32_t{capacity_} * 2;
    if (grown >= 65536) return false;
    std::unique_ptr<T[]> data(new T[grown]);
    for (uint16_t i = 0; i < size_; ++i) data[i] = std::move(data_[i]);
    data_ = std::move(data);
    capacity_ = static_cast<uint16_t>(grown);
  }
  data_[size_++] = value;
  return true;
}

// The SFEN texts of the nodes in node order: in memory, or in the temporary file, which is created
// afresh without following a link, for the owner alone, and read back from the start for each pass.
class PetaShock::SfenStore {
 public:
  SfenStore(bool in_memory, std::vector<std::string>& memory) : in_memory_(in_memory), memory_(memory) {}
  ~SfenStore() {
    if (file_ != nullptr) std::fclose(file_);
  }
  SfenStore(const SfenStore&) = delete;
  SfenStore& operator=(const SfenStore&) = delete;

  bool create(const std::string& path) {
    if (in_memory_) return true;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // An older file keeps its mode through O_CREAT: the SFEN texts are the user's own.
    if (::fchmod(fd, 0600) != 0 || (file_ = ::fdopen(fd, "w+")) == nullptr) {
      ::close(fd);
      return false;
    }
    return true;
  }
  bool append(const std::string& sfen) {
    if (in_memory_) {
      memory_.push_back(sfen);
      return true;
    }
    ok_ = ok_ && std::fwrite(sfen.data(), 1, sfen.size(), file_) == sfen.size() && std::fputs("\r\n", file_) >= 0;
    return ok_;
  }
  // Back to the first text; false when the file could not be written out.
  bool rewind() {
    next_ = 0;
    if (in_memory_) return true;
    ok_ = ok_ && std::fflush(file_) == 0 && std::fseek(file_, 0, SEEK_SET) == 0;
    return ok_;
  }
  bool next(std::string& sfen) {
    if (in_memory_) {
      if (next_ >= memory_.size()) return false;
      sfen = memory_[next_++];
      return true;
    }
    sfen.clear();
    int c;
    while ((c = std::fgetc(file_)) != EOF && c != '\n') sfen += static_cast<char>(c);
    if (c == EOF && sfen.empty()) return false;
    if (!sfen.empty() && sfen.back() == '\r') sfen.pop_back();
    return true;
  }
  void close() {
    if (in_memory_) return;
    if (file_ != nullptr && std::fclose(file_) != 0) ok_ = false;
    file_ = nullptr;
  }
  bool ok() const { return ok_; }

 private:
  bool in_memory_;
  std::vector<std::string>& memory_;
  std::FILE* file_ = nullptr;
  size_t next_ = 0;
  bool ok_ = true;
};

void PetaShock::make_book(std::istream& line, const std::string& book_folder) {
  out_ << "WARNING! : HASH_KEY_BITS = 64 is too short.\n"
          "    Rebuild with a set HASH_KEY_BITS == 128 or 256."
       << std::endl;
  std::string read_name, write_name, word;
  line >> read_name >> write_name;
  while (line >> word) {
    if (word == "shrink") shrink = true;
    if (word == "fast") fast = true;
  }
  readbook_path = Path::Combine(book_folder, read_name);
  writebook_path = Path::Combine(book_folder, write_name);
  sfen_tmp_path = Path::Combine(book_folder, "sfen_tmp.txt");
  out_ << "[ PetaShock makebook CONFIGURATION ]\n"
       << "readbook_path      : " << readbook_path << "\n"
       << "writebook_path     : " << writebook_path << "\n"
       << "shrink             : " << (shrink ? 1 : 0) << "\n"
       << "fast               : " << (fast ? 1 : 0) << std::endl;
  converged_moves = const_nodes = in_check_nodes = check_loops_nodes1 = budget_exhausted_nodes = 0;
  sfens.clear();
  loop_nodes.clear();
  out_ << "Read a book DB      : " << std::endl;

  SfenStore store(fast, sfens);
  if (!read_book(store)) return;
  out_ << "Convergence Check   :" << std::endl;
  if (!build_graph(store)) return;
  fix_constant_nodes();
  mark_check_loops();
  initialise_cycle_nodes();
  propagate();
  std::unordered_map<Key, uint32_t>().swap(key_to_node);
  write_book(store);
  report();
}

void PetaShock::read_header() {
  TextReader reader;
  reader.set_trim_trailing_blanks(true);
  reader.set_skip_empty_lines(true);
  if (reader.open(readbook_path) != ResultCode::Success) {
    write_line(info_string_line("Error! : can't read file : " + readbook_path));
    return;
  }
  std::string text;
  while (reader.read_line(text) == ResultCode::Success) {
    const uint64_t number = reader.lines_read();
    if (number == 1) {
      if (text != BOOK_HEADER) out_ << "WARNING : illegal Mikazenta Book header 2016" << std::endl;
    } else if (number == 2) {
      if (text.size() < 2 || text[0] != '#') continue;
      for (const std::string_view piece : split(std::string_view(text).substr(2), ",")) {
        const std::vector<std::string_view> parts = split(piece, ":");
        if (parts.size() != 2 || parts[0] != "NOE") continue;
        const int32_t count = to_int(parts[1]);
        out_ << "Number Of Elements : " << count << std::endl;
        if (count > 0 && count <= MAX_RESERVED_NODES) {
          nodes.reserve(static_cast<size_t>(count));
          key_to_node.reserve(static_cast<size_t>(count));
          if (fast) sfens.reserve(static_cast<size_t>(count));
        }
      }
    } else {
      break;
    }
  }
}

bool PetaShock::read_book(SfenStore& store) {
  read_header();
  TextReader reader;
  reader.set_trim_trailing_blanks(true);
  reader.set_skip_empty_lines(true);
  const bool opened = reader.open(readbook_path) == ResultCode::Success;
  if (!store.create(Path::Combine(program_directory(), sfen_tmp_path))) {
    out_ << "Error! : can't create the temporary file : " << sfen_tmp_path << std::endl;
    return false;
  }
  // Move lines belong to the last position line; after a refused one they belong to nothing.
  bool taking_moves = false;
  // The moves the last position already lists: the graph keeps only the first of repeated book moves,
  // so a repeat is dropped here and a position's edges stay within the distinct moves.
  std::vector<uint8_t> listed(65536, 0);
  std::vector<Move16> listed_moves;
  std::string text;
  while (opened && reader.read_line(text) == ResultCode::Success) {
    if (text.starts_with("#") || text.starts_with("//")) continue;
    if (text.size() >= 5 && text.starts_with("sfen ")) {
      const size_t before = nodes.size();
      add_position(text.substr(5), store, reader.lines_read());
      taking_moves = nodes.size() > before;
      for (const Move16 m : listed_moves) listed[m] = 0;
      listed_moves.clear();
      continue;
    }
    if (!taking_moves) continue;
    LineScanner scanner(text);
    const Move16 read = read_move(scanner.get_text());
    scanner.get_text();  // the ponder
    const int64_t value = std::clamp<int64_t>(scanner.get_number(0), -VALUE_LIMIT, VALUE_LIMIT);
    Node& node = nodes.back();
    Edge edge;
    edge.move = node.white_to_move != 0 ? turn_move(read) : read;
    edge.is_leaf = 1;
    edge.value_depth = {static_cast<int16_t>(value), 0};
    if (listed[edge.move] != 0) continue;
    listed[edge.move] = 1;
    listed_moves.push_back(edge.move);
    if (!node.edges.push_back(edge)) {
      // Not reached with moves the reader can name (they are fewer than an edge array holds), but a
      // book's content never ends the program.
      out_ << "Error! : too many moves at line " << reader.lines_read() << ", the position's other moves are left out"
           << std::endl;
      taking_moves = false;
    }
  }
  if (!store.rewind()) {
    out_ << "Error! : can't write the temporary file : " << sfen_tmp_path << std::endl;
    return false;
  }
  return true;
}

void PetaShock::add_position(const std::string& sfen, SfenStore& store, uint64_t line_number) {
  const std::string plain = without_ply(sfen);
  Position pos;
  StateInfo state;
  // The node of a refused text would carry the key of whatever the reader left: the position is left
  // out, with the moves under it.
  if (!pos.set(plain, &state) || !pos.validate()) {
    out_ << "WARNING : illegal sfen at line " << line_number << " is skipped : " << sfen << std::endl;
    return;
  }
  const bool white_to_move = plain.find('w') != std::string::npos;
  Key key = pos.key();
  if (!white_to_move) {
    Position turned;
    StateInfo turned_state;
    if (!turned.set(pos.flipped_sfen(pos.game_ply), &turned_state)) return;
    key = turned.key();
  }
  store.append(sfen);
  Node& node = nodes.emplace_back();
  node.white_to_move = white_to_move ? 1 : 0;
  node.in_check = node.in_check_loop = pos.in_check() ? 1 : 0;
  in_check_nodes += node.in_check;
  key_to_node.insert_or_assign(key, static_cast<uint32_t>(nodes.size() - 1));
}

bool PetaShock::build_graph(SfenStore& store) {
  std::string sfen;
  for (Node& node : nodes) {
    if (!store.next(sfen)) {
      out_ << "Error! : can't read the temporary file : " << sfen_tmp_path << std::endl;
      return false;
    }
    Position pos;
    StateInfo state, turned_state;
    (void)pos.set(sfen, &state);
    if (node.white_to_move != 0) {
      const std::string turned = pos.flipped_sfen(pos.game_ply);
      (void)pos.set(turned, &turned_state);
    }
    const SmallVector<Edge> book_moves = std::move(node.edges);
    node.edges = SmallVector<Edge>();
    const auto listed = [&](Move16 m) {
      for (const Edge& e : book_moves)
        if (e.move == m) return true;
      return false;
    };
    const auto has_edge = [&](Move16 m) {
      for (const Edge& e : node.edges)
        if (e.move == m) return true;
      return false;
    };
    MoveList legal;
    legal.last = generate<GenKind::LEGAL>(pos, legal.moves);
    for (const Move m : legal) {
      const auto found = key_to_node.find(child_key(pos, m));
      if (found == key_to_node.end()) continue;
      if (!listed(move16_of(m))) ++converged_moves;
      Edge edge;
      edge.move = move16_of(m);
      edge.is_leaf = 0;
      edge.child = found->second;
      // The edges are distinct moves, fewer than the array holds: a refusal cannot happen here.
      (void)node.edges.push_back(edge);
    }
    for (const Edge& e : book_moves) {
      if (e.move == MOVE16_NONE || has_edge(e.move)) continue;
      (void)node.edges.push_back(e);
    }
  }
  return true;
}

ValueDepth PetaShock::edge_pair(const Edge& e) const {
  return e.is_leaf != 0 ? e.value_depth : nodes[e.child].value_depth;
}

void PetaShock::fix_constant_nodes() {
  out_ << "Retrograde Analysis : Step I   -> delete nodes with zero out-degree." << std::endl;
  for (Node& node : nodes) node.is_const = 0;
  for (int pass = 0; pass < CONST_PASSES; ++pass) {
    uint64_t fixed = 0;
    for (Node& node : nodes) {
      if (node.is_const != 0) continue;
      if (node.edges.empty()) {
        node.value_depth = {VALUE_NO_EDGE, DEPTH_UNRESOLVED};
      } else {
        ValueDepth best{VALUE_BEST_START, DEPTH_UNRESOLVED};
        bool open = false;
        for (const Edge& e : node.edges) {
          if (e.is_leaf == 0 && nodes[e.child].is_const == 0) {
            open = true;
            break;
          }
          if (const ValueDepth pair = edge_pair(e); replaces(pair, best)) best = pair;
        }
        if (open) continue;
        node.value_depth = parent_pair(best, CAP_AT_UNRESOLVED);
      }
      node.is_const = 1;
      ++fixed;
    }
    const_nodes += fixed;
    if (fixed == 0) break;
  }
}

void PetaShock::mark_check_loops() {
  out_ << "Retrograde Analysis : Step II  -> Extract perpetual check repetition loops." << std::endl;
  for (Node& node : nodes) node.in_check_loop = node.in_check;
  const auto reaches_marked = [&](const Node& node) {
    for (const Edge& e : node.edges)
      if (e.is_leaf == 0 && nodes[e.child].in_check_loop != 0) return true;
    return false;
  };
  for (int pass = 0; pass < LOOP_MARK_PASSES; ++pass) {
    uint64_t cleared = 0;
    for (Node& node : nodes) {
      if (node.in_check_loop == 0) continue;
      bool stays = false;
      for (const Edge& e : node.edges) {
        if (e.is_leaf != 0) continue;
        const Node& reply = nodes[e.child];
        if (!reply.edges.empty() && reaches_marked(reply)) {
          stays = true;
          break;
        }
      }
      if (!stays) {
        node.in_check_loop = 0;
        ++cleared;
      }
    }
    if (cleared == 0) break;
  }
  std::vector<uint32_t> marked;
  for (uint32_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].in_check_loop != 0) marked.push_back(i);
  check_loops_nodes1 = marked.size();
  // The checking side's positions between the positions in check of a loop.
  for (const uint32_t x : marked)
    for (const Edge& e : nodes[x].edges)
      if (e.is_leaf == 0 && reaches_marked(nodes[e.child])) nodes[e.child].in_check_loop = 1;
  loop_nodes.clear();
  for (uint32_t i = 0; i < nodes.size(); ++i)
    if (nodes[i].in_check_loop != 0) loop_nodes.push_back(i);
}

void PetaShock::initialise_cycle_nodes() {
  out_ << "Retrograde Analysis : Step III -> Initialize the cycle nodes." << std::endl;
  for (Node& node : nodes) {
    if (node.is_const != 0) continue;
    if (node.in_check_loop == 0)
      node.value_depth = {0, DEPTH_UNRESOLVED};
    else
      node.value_depth = {static_cast<int16_t>(node.in_check != 0 ? -VALUE_LIMIT : VALUE_LIMIT), DEPTH_UNRESOLVED};
  }
}

bool PetaShock::eval_loop_node(uint32_t start, ValueDepth& result) {
  struct Frame {
    uint32_t node;
    uint16_t next_edge = 0;
    ValueDepth best{VALUE_BEST_START, DEPTH_UNRESOLVED};
  };
  // The pair of a node that is not evaluated through its edges here: its stored one, or that of a
  // repetition when it is already on the path.
  std::vector<uint8_t>& on_path = on_path_;
  std::vector<Frame> path;
  uint64_t visited = 0;
  const auto enter = [&](uint32_t n, ValueDepth& pair) {
    const Node& node = nodes[n];
    if (node.in_check_loop == 0) {
      pair = node.value_depth;
      return false;
    }
    if (on_path[n] != 0) {
      pair = node.in_check != 0 ? ValueDepth{static_cast<int16_t>(-VALUE_LIMIT), DEPTH_PERPETUAL}
                                : ValueDepth{VALUE_LIMIT, DEPTH_REPETITION};
      return false;
    }
    on_path[n] = 1;
    path.push_back(Frame{n});
    ++visited;
    return true;
  };
  const auto abandon = [&] {
    for (const Frame& f : path) on_path[f.node] = 0;
    return false;
  };

  ValueDepth pair;
  if (!enter(start, pair)) {
    result = pair;
    return true;
  }
  while (!path.empty()) {
    if (visited > loop_budget) return abandon();
    Frame& top = path.back();
    const Node& node = nodes[top.node];
    if (top.next_edge < node.edges.size()) {
      const Edge& e = node.edges[top.next_edge++];
      if (e.is_leaf != 0) {
        pair = e.value_depth;
      } else if (enter(e.child, pair)) {
        continue;
      }
      if (replaces(pair, top.best)) top.best = pair;
      continue;
    }
    pair = parent_pair(top.best, CAP_AT_UNRESOLVED);
    on_path[top.node] = 0;
    path.pop_back();
    if (path.empty()) break;
    if (replaces(pair, path.back().best)) path.back().best = pair;
  }
  result = pair;
  return true;
}

void PetaShock::propagate() {
  out_ << "Retrograde Analysis : Step IV  -> Propagate the eval to the parents of all nodes." << std::endl;
  on_path_.assign(nodes.size(), 0);
  std::vector<uint8_t> exhausted(nodes.size(), 0);
  for (int round = 0; round < PROPAGATION_ROUNDS; ++round) {
    uint64_t changed = 0;
    for (Node& node : nodes) {
      if (node.is_const != 0 || node.in_check_loop != 0) continue;
      ValueDepth now{VALUE_NO_EDGE, DEPTH_UNRESOLVED};
      if (!node.edges.empty()) {
        ValueDepth best{VALUE_BEST_START, DEPTH_UNRESOLVED};
        for (const Edge& e : node.edges)
          if (const ValueDepth pair = edge_pair(e); replaces(pair, best)) best = pair;
        now = parent_pair(best, PROPAGATION_DEPTH_LIMIT);
      }
      if (!(now == node.value_depth)) ++changed;
      node.value_depth = now;
    }
    for (const uint32_t n : loop_nodes) {
      ValueDepth pair;
      if (eval_loop_node(n, pair))
        nodes[n].value_depth = pair;
      else
        exhausted[n] = 1;
    }
    if (changed == 0) break;
  }
  for (const uint8_t e : exhausted) budget_exhausted_nodes += e;
  std::vector<uint8_t>().swap(on_path_);
  if (budget_exhausted_nodes != 0)
    out_ << "WARNING : the loop evaluation gave up on " << budget_exhausted_nodes
         << " nodes after visiting " << loop_budget << " positions each; they keep their earlier values."
         << std::endl;
}

void PetaShock::write_book(SfenStore& store) {
  out_ << "Write to a book DB  : " << std::endl;
  TextWriter writer;
  if (writer.open(writebook_path) != ResultCode::Success) {
    out_ << "Error! : open file error , path = " << writebook_path << std::endl;
    return;
  }
  writer.write(BOOK_HEADER);
  if (!store.rewind()) {
    out_ << "Error! : can't read the temporary file : " << sfen_tmp_path << std::endl;
    return;
  }
  std::string sfen;
  std::vector<Edge> entries;
  std::vector<Edge> ordered;
  for (const Node& node : nodes) {
    if (!store.next(sfen)) {
      out_ << "Error! : can't read the temporary file : " << sfen_tmp_path << std::endl;
      return;
    }
    writer.write("sfen " + sfen);
    entries.clear();
    for (const Edge& e : node.edges) {
      Edge entry = e;
      if (e.is_leaf == 0) {
        const Node& child = nodes[e.child];
        entry.is_leaf = 1;
        entry.value_depth = child.value_depth;
        if (child.in_check_loop != 0 && child.in_check != 0) entry.value_depth.depth = DEPTH_PERPETUAL;
      }
      entries.push_back(entry);
    }
    // Best first, picking the best of the rest each time: the rule is no strict order, so no library
    // sort may be handed it.
    ordered.clear();
    while (!entries.empty()) {
      size_t best = 0;
      for (size_t i = 1; i < entries.size(); ++i)
        if (replaces(entries[i].value_depth, entries[best].value_depth)) best = i;
      ordered.push_back(entries[best]);
      entries.erase(entries.begin() + static_cast<std::ptrdiff_t>(best));
    }
    for (size_t i = 0; i < ordered.size(); ++i) {
      const ValueDepth first = ordered.front().value_depth;
      ValueDepth vd = ordered[i].value_depth;
      if (shrink && vd.value != first.value) continue;
      int32_t value = vd.value;
      if (i != 0 && vd.value == first.value && vd.depth != first.depth) value = int32_t{first.value} - 1;
      const Move16 move = node.white_to_move != 0 ? turn_move(ordered[i].move) : ordered[i].move;
      writer.write(to_usi_string(move) + " none " + std::to_string(value) + " " + std::to_string(vd.depth));
    }
  }
  writer.close();
  out_ << "write " << writebook_path << std::endl;
}

void PetaShock::report() {
  out_ << "[ PetaShock Result ]\n"
       << "write book nodes   : " << nodes.size() << "\n"
       << "const_nodes        : " << const_nodes << "\n"
       << "non-const_nodes    : " << nodes.size() - const_nodes << "\n"
       << "in-check nodes     : " << in_check_nodes << "\n"
       << "check-loops nodes1 : " << check_loops_nodes1 << "\n"
       << "check-loops nodes2 : " << loop_nodes.size() << "\n"
       << "converged_moves    : " << converged_moves << "\n"
       << "\n"
       << "Making a peta-shock book has been completed." << std::endl;
}

}  // namespace engine
