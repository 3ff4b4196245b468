// List nodes of the evaluator's stack, and the storage they come from.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <new>

// A stack node: the value cell it refers to and the node below it.
struct lnode {
  double* value;
  lnode* next;
};

// Nodes and value cells for one evaluation. It lives on the evaluating call's
// stack, so the engine's short texts cost no heap traffic; a text that
// outgrows the fixed part continues on the heap. Everything taken must be
// given back before the store goes away: only give_* free heap pieces.
// Defined here so that the evaluator's hot loop can inline it.
class NodeStore {
 public:
  NodeStore() = default;
  NodeStore(const NodeStore&) = delete;
  NodeStore& operator=(const NodeStore&) = delete;

  // Null when neither the fixed part nor the heap has room.
  lnode* take_node() {
    if (free_nodes_ != nullptr) {
      lnode* node = free_nodes_;
      free_nodes_ = node->next;
      return node;
    }
    if (nodes_used_ < fixed_count) return &nodes_[nodes_used_++];
    return new (std::nothrow) lnode;
  }

  void give_node(lnode* node) {
    if (is_fixed(node, nodes_)) {
      node->next = free_nodes_;
      free_nodes_ = node;
    } else {
      delete node;
    }
  }

  // Null when neither the fixed part nor the heap has room.
  double* take_cell() {
    if (free_cell_count_ > 0) return free_cells_[--free_cell_count_];
    if (cells_used_ < fixed_count) return &cells_[cells_used_++];
    return new (std::nothrow) double;
  }

  void give_cell(double* cell) {
    // Only fixed cells are stacked, so the stack cannot overflow.
    if (is_fixed(cell, cells_)) {
      free_cells_[free_cell_count_++] = cell;
    } else {
      delete cell;
    }
  }

 private:
  // One per character of the longest text a command line can carry.
  static constexpr std::size_t fixed_count = 80;

  // std::less orders even pointers into unrelated storage.
  template <typename T>
  static bool is_fixed(const T* p, const std::array<T, fixed_count>& slots) {
    const std::less<const T*> before;
    return !before(p, slots.data()) && before(p, slots.data() + fixed_count);
  }

  // Slots from *_used on have never been handed out. Released fixed nodes are
  // chained through next; released fixed cells are stacked by address.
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
