#pragma once
// The slot of a child a widget keeps using after adding it (a thumb, a
// label, a container): the slot holds its own reference, so a script
// removing the widget's children leaves no dangling slot.
#include "platform/engine/Object.h"

namespace QZGUI {

// The slot takes the node (null empties it): the new one is retained
// before the one held so far is released (they may be the same).
template <class T>
inline void holdNode(T*& slot, T* node) {
  if (node != nullptr) node->retain();
  engine::safeRelease(slot);
  slot = node;
}

}  // namespace QZGUI
