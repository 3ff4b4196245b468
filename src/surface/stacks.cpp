/*
 * Pushes and pops the linked stack one node at a time through the store.
 */
#include "surface/stacks.h"

lnode* stack_push(NodeStore& store, lnode* stack, double* cell) {
  return ln_create(store, cell, stack);
}

lnode* stack_pop(NodeStore& store, lnode* stack) {
  // next is read first, as give_node may delete or relink the node.
  lnode* below = stack->next;
  ln_destroy(store, stack);
  return below;
}
