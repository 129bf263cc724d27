// The peta-shock book builder ("makebook peta_shock in.db out.db [shrink] [fast]"): makes the values of
// a whole book agree with each other. Every position line of the book is a node; every legal move into
// another book position is an edge to that node, listed in the book or not; every listed move that leads
// out of the book is an end edge carrying the book's value. A retrograde analysis gives each position the
// negamax value of its best line through the graph and the plies to the book evaluation at its end; a
// repetition is a draw and a repetition of checks is lost for the side giving them. The new book lists
// each position's moves best first with their propagated values and depths.
//
//   PetaShock peta_shock;
//   std::istringstream line("book.db user_book1.db shrink");
//   peta_shock.make_book(line, "book");   // the book folder; the configuration, steps and result lines
//
// Positions are keyed with White to move: a Black-to-move position is turned round (colours exchanged),
// so that the children of every node, generated with Black to move, are looked up directly. Nodes hold
// only their edges, a value and four flags; the SFEN texts wait in "sfen_tmp.txt" in the book folder
// (created without following links, readable by the owner only) unless "fast" keeps them in memory.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <iostream>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "types.hpp"

namespace engine {

class PetaShock {
 public:
  // A value and the plies to the book evaluation at the end of its line. In a node the value is seen
  // from the player who moved into it; in an edge, from the side to move of the edge's owner.
  struct ValueDepth {
    int16_t value = 0;
    uint16_t depth = 0;
    bool operator==(const ValueDepth&) const = default;
  };

  // Depths with a meaning of their own.
  static constexpr uint16_t DEPTH_UNRESOLVED = 9999;
  static constexpr uint16_t DEPTH_REPETITION = 9998;
  static constexpr uint16_t DEPTH_PERPETUAL_CHECK = 9997;

  // An array with 16-bit size and capacity, to keep a node small; it holds at most 32768 elements and
  // refuses (push_back false) any more.
  template <class T>
  class SmallVector {
   public:
    explicit SmallVector(uint16_t capacity = 4) : data_(new T[capacity]), capacity_(capacity) {}
    bool push_back(const T& value);
    T* begin() { return data_.get(); }
    T* end() { return data_.get() + size_; }
    const T* begin() const { return data_.get(); }
    const T* end() const { return data_.get() + size_; }
    T& operator[](size_t i) { return data_[i]; }
    const T& operator[](size_t i) const { return data_[i]; }
    uint16_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

   private:
    std::unique_ptr<T[]> data_;
    uint16_t size_ = 0;
    uint16_t capacity_ = 0;
  };

  struct Edge {
    Move16 move = MOVE16_NONE;  // in the node's Black-to-move orientation
    uint8_t is_leaf = 1;
    uint32_t child = 0;         // is_leaf 0: the node reached
    ValueDepth value_depth;     // is_leaf 1: the move's own pair
  };

  struct Node {
    SmallVector<Edge> edges;
    ValueDepth value_depth;
    uint8_t white_to_move = 0;
    uint8_t is_const = 0;
    uint8_t in_check = 0;
    uint8_t in_check_loop = 0;  // after the loop step: the node lies on a perpetual-check loop
  };

  explicit PetaShock(std::ostream& out = std::cout) : out_(out) {}

  void make_book(std::istream& line, const std::string& book_folder);

  // The positions one loop node's evaluation may visit before it gives up and keeps the node's value.
  uint64_t loop_budget = 1'000'000;

 private:
  class SfenStore;

  bool read_book(SfenStore& store);
  void read_header();
  void add_position(const std::string& sfen, SfenStore& store, uint64_t line_number);
  bool build_graph(SfenStore& store);
  void fix_constant_nodes();
  void mark_check_loops();
  void initialise_cycle_nodes();
  void propagate();
  void write_book(SfenStore& store);
  void report();

  // The pair of an edge: its own, or its child's stored one.
  ValueDepth edge_pair(const Edge& e) const;
  // The pair of a loop node through the lines that start at it; nothing when the budget ran out.
  bool eval_loop_node(uint32_t node, ValueDepth& result);

  std::ostream& out_;
  std::vector<Node> nodes;
  std::unordered_map<Key, uint32_t> key_to_node;
  std::vector<std::string> sfens;
  std::vector<uint32_t> loop_nodes;
  std::string readbook_path;
  std::string writebook_path;
  std::string sfen_tmp_path;
  uint64_t converged_moves = 0;
  uint64_t const_nodes = 0;
  uint64_t in_check_nodes = 0;
  uint64_t check_loops_nodes1 = 0;
  uint64_t budget_exhausted_nodes = 0;
  bool shrink = false;
  bool fast = false;
  // Which nodes the loop evaluation's current path holds.
  std::vector<uint8_t> on_path_;
};

}  // namespace engine
