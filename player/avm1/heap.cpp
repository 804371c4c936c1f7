/*
 * Marks objects reachable from the roots, then sweeps the owned list, deleting the rest.
 */
#include "player/avm1/heap.h"

namespace vantorel::player::avm1 {

Heap::~Heap() {
  for (Object* o : objects_) delete o;
}

void Heap::collect(const std::vector<Object*>& roots) {
  std::vector<Object*> work(roots.begin(), roots.end());
  while (!work.empty()) {
    Object* o = work.back();
    work.pop_back();
    // Skipping marked objects lets cycles end.
    if (!o || o->marked) continue;
    o->marked = true;
    o->refs(work);
  }
  size_t kept = 0;
  for (Object* o : objects_) {
    if (o->marked) {
      // Unmarked again, or the next collection would skip its references.
      o->marked = false;
      objects_[kept++] = o;
    } else {
      delete o;
    }
  }
  objects_.resize(kept);
  since_collect_ = 0;
}

}  // namespace vantorel::player::avm1
