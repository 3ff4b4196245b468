/*
 * Takes stack nodes from the caller's NodeStore and gives them back to it.
 */
#include "surface/lnodes.h"

lnode* ln_create(NodeStore& store, double* cell, lnode* next) {
  lnode* node = store.take_node();
  if (node != nullptr) *node = lnode{cell, next};
  return node;
}

void ln_destroy(NodeStore& store, lnode* node) { store.give_node(node); }
