/*
 * Keeps script objects' named properties in a vector that put appends to, found by a scan at first
 * and by a key-to-position index once a ninth is added. Both put and remove start from own, and a
 * change of position must reach the index too. Arrays add an element store with hole marks and
 * birth stamps, drawn from the same clock as their named properties. The refs methods report the
 * objects held directly.
 */
#include "player/avm1/object.h"

#include <algorithm>

namespace vantorel::player::avm1 {

bool visible_in(uint16_t flags, int version) {
  if (!(flags & kVersionFlags)) return true;
  if ((flags & kOnlyFrom6) && version < 6) return false;
  // Bits combine: 0x80 with 0x100 hides a property from 5 by the line above and from 6 here,
  // leaving it visible from 7.
  if ((flags & kHiddenIn6) && version == 6) return false;
  if ((flags & kOnlyFrom7) && version < 7) return false;
  if ((flags & kOnlyFrom8) && version < 8) return false;
  if ((flags & kOnlyFrom9) && version < 9) return false;
  if ((flags & kOnlyFrom10) && version < 10) return false;
  return true;
}

Property* Object::own(std::string_view key) {
  return const_cast<Property*>(static_cast<const Object*>(this)->own(key));
}

const Property* Object::own(std::string_view key) const {
  if (!indexed_) {
    for (const Property& p : props_) {
      if (p.key == key) return &p;
    }
    return nullptr;
  }
  auto it = index_.find(key);
  return it == index_.end() ? nullptr : &props_[it->second];
}

void Object::build_index() {
  indexed_ = true;
  index_.reserve(props_.size() * 2);
  for (size_t i = 0; i < props_.size(); ++i) index_.emplace(props_[i].key, static_cast<uint32_t>(i));
}

Property& Object::put(std::string_view key, std::string_view name, Value v, uint16_t flags) {
  if (Property* p = own(key)) {
    p->value = std::move(v);
    p->getter = p->setter = nullptr;
    return *p;
  }
  if (indexed_) {
    index_.emplace(std::string(key), static_cast<uint32_t>(props_.size()));
  } else if (props_.size() >= kIndexFrom) {
    // Eight properties are stored here, so build_index enters positions 0 to 7 and the new one
    // gets 8.
    build_index();
    index_.emplace(std::string(key), static_cast<uint32_t>(props_.size()));
  }
  uint32_t born = 0;
  if (kind_ == Kind::Array) {
    auto* a = static_cast<ArrayObject*>(this);
    // Elements pushed straight to the store are stamped first, or they would seem younger than
    // this property: three on a clock at 0 take 1 to 3, the property 4.
    a->stamp_new();
    born = ++a->clock;
  }
  props_.push_back(Property{std::string(key), std::string(name), std::move(v), nullptr, nullptr, flags, born});
  return props_.back();
}

void Object::clear_properties() {
  props_.clear();
  index_.clear();
  indexed_ = false;
}

bool Object::remove(std::string_view key) {
  const Property* p = own(key);
  if (!p) return false;
  auto at = static_cast<uint32_t>(p - props_.data());
  if (props_[at].flags & kDontDelete) return false;
  if (indexed_) index_.erase(index_.find(key));
  props_.erase(props_.begin() + at);
  // Positions behind the gap move down: removing 2 of five turns 3 and 4 into 2 and 3. Without an
  // index the map is empty.
  for (auto& [k, i] : index_) {
    if (i > at) --i;
  }
  return true;
}

void Object::refs(std::vector<Object*>& out) const {
  if (proto_) out.push_back(proto_);
  if (Object* o = primitive.as_object()) out.push_back(o);
  for (Object* i : interfaces) out.push_back(i);
  for (const Watcher& w : watchers) {
    out.push_back(w.callback);
    if (Object* o = w.user_data.as_object()) out.push_back(o);
  }
  for (const Property& p : props_) {
    if (Object* o = p.value.as_object()) out.push_back(o);
    if (p.getter) out.push_back(p.getter);
    if (p.setter) out.push_back(p.setter);
  }
}

void FunctionObject::refs(std::vector<Object*>& out) const {
  Object::refs(out);
  for (const Scope& s : scope) out.push_back(s.object);
  if (base_clip) out.push_back(base_clip);
}

void ArrayObject::resize(size_t n) {
  size_t old = elements.size();
  elements.resize(n);
  if (n > old) {
    // Pads with false up to the old length, so only the added indices become holes: 2 to 5 gives
    // false, false, true, true, true.
    holes.resize(old);
    holes.resize(n, true);
  } else if (holes.size() > n) {
    holes.resize(n);
  }
}

void ArrayObject::set_element(size_t i, Value v) {
  // Read before the hole mark is cleared: a new or refilled element takes a fresh stamp, an
  // overwritten one keeps its own.
  bool made = !has_element(i);
  if (i >= elements.size()) resize(i + 1);
  elements[i] = std::move(v);
  if (i < holes.size()) holes[i] = false;
  if (made) {
    stamp_new();
    born[i] = ++clock;
  }
}

void ArrayObject::stamp_new() {
  if (born.size() > elements.size()) born.resize(elements.size());
  while (born.size() < elements.size()) born.push_back(++clock);
}

void ArrayObject::restamp(size_t low) {
  born.resize(elements.size());
  // With four elements, low 2 and the clock at 0, indices 3 and 2 take 1 and 2, then 0 and 1 take
  // 3 and 4.
  for (size_t i = born.size(); i-- > std::min(low, born.size());) born[i] = ++clock;
  for (size_t i = 0; i < low && i < born.size(); ++i) born[i] = ++clock;
}

void ArrayObject::make_hole(size_t i) {
  if (i >= elements.size()) return;
  elements[i] = Value();
  if (holes.size() <= i) holes.resize(i + 1, false);
  holes[i] = true;
}

void ArrayObject::refs(std::vector<Object*>& out) const {
  Object::refs(out);
  for (const Value& v : elements) {
    if (Object* o = v.as_object()) out.push_back(o);
  }
}

}  // namespace vantorel::player::avm1
