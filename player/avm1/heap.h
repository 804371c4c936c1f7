#pragma once
// The heap: owns every object and reclaims those no root reaches (mark and sweep). Scripts
// make cycles freely (a function's prototype points back at it; clips hold each other), so
// counting references alone would leak. Collection runs only between frames, when no script
// is on the stack, so the roots are what the engine holds: the global object, the built-in
// prototypes and the clips on the stage.

#include <cstddef>
#include <utility>
#include <vector>

#include "player/avm1/object.h"

namespace vantorel::player::avm1 {

class Heap {
 public:
  Heap() = default;
  ~Heap();
  Heap(const Heap&) = delete;
  Heap& operator=(const Heap&) = delete;

  // Null when the heap is at its cap: the caller ends the script.
  template <typename T, typename... Args>
  T* make(Args&&... args) {
    if (objects_.size() >= cap_) return nullptr;
    T* o = new T(std::forward<Args>(args)...);
    objects_.push_back(o);
    ++since_collect_;
    return o;
  }

  // Frees every object that no root reaches.
  void collect(const std::vector<Object*>& roots);
  size_t live() const { return objects_.size(); }
  size_t made_since_collect() const { return since_collect_; }
  void set_cap(size_t cap) { cap_ = cap; }

 private:
  std::vector<Object*> objects_;
  size_t since_collect_ = 0;
  size_t cap_ = static_cast<size_t>(-1);
};

}  // namespace vantorel::player::avm1
