// The evaluator's stack, a linked list of lnodes referred to by its top node.
#pragma once

#include "surface/lnodes.h"

// Pushes cell onto stack; returns the new top, or null when no node can be had.
lnode* stack_push(NodeStore& store, lnode* stack, double* cell);

// Releases the top node (not its value cell); returns the node below it.
lnode* stack_pop(NodeStore& store, lnode* stack);
