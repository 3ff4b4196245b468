// List nodes of the evaluator's stack, and the storage they come from.
#pragma once

#include <array>
#include <cstddef>

// A stack node: the value cell it refers to and the node below it.
struct lnode {
  double* value;
  lnode* next;
};

// Nodes and value cells for one evaluation. It lives on the evaluating call's
// stack, so a short text costs no heap traffic; a text that outgrows the fixed
// part continues on the heap. Everything handed out must be given back before
// the store goes away: heap pieces are freed only by give_node and give_cell.
class NodeStore {
 public:
  NodeStore() = default;
  NodeStore(const NodeStore&) = delete;
  NodeStore& operator=(const NodeStore&) = delete;

  // Null when neither the fixed part nor the heap has room.
  lnode* take_node();
  void give_node(lnode* node);
  double* take_cell();
  void give_cell(double* cell);

 private:
  // Enough for any text the engine holds; longer ones spill onto the heap.
  static constexpr std::size_t fixed_count = 64;

  // Slots below *_used have been handed out at least once; released fixed
  // nodes are chained through next, released fixed cells stacked by address.
  std::array<lnode, fixed_count> nodes_;
  std::array<double, fixed_count> cells_;
  std::array<double*, fixed_count> free_cells_;
  std::size_t nodes_used_ = 0;
  std::size_t cells_used_ = 0;
  std::size_t free_cell_count_ = 0;
  lnode* free_nodes_ = nullptr;
};

// Reserves a node holding cell and next from store; null when none can be had.
lnode* ln_create(NodeStore& store, double* cell, lnode* next);

// Releases the node, not the value cell it refers to.
void ln_destroy(NodeStore& store, lnode* node);
