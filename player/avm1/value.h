#pragma once
// An ActionScript 1/2 value: undefined, null, a boolean, a number, a string or a reference to
// an object owned by the heap.

#include <cstdint>
#include <string>
#include <utility>

namespace vantorel::player::avm1 {

class Object;

class Value {
 public:
  enum class Type : uint8_t { Undefined, Null, Boolean, Number, String, Object };

  Value() = default;
  Value(double n) : type_(Type::Number), n_(n) {}
  Value(int n) : type_(Type::Number), n_(n) {}
  Value(std::string s) : type_(Type::String), s_(std::move(s)) {}
  Value(const char* s) : type_(Type::String), s_(s) {}
  Value(Object* o) : type_(o ? Type::Object : Type::Null), o_(o) {}
  static Value null() {
    Value v;
    v.type_ = Type::Null;
    return v;
  }
  static Value boolean(bool b) {
    Value v;
    v.type_ = Type::Boolean;
    v.b_ = b;
    return v;
  }

  Type type() const { return type_; }
  bool is_undefined() const { return type_ == Type::Undefined; }
  bool is_null() const { return type_ == Type::Null; }
  bool is_nullish() const { return type_ == Type::Undefined || type_ == Type::Null; }
  bool is_boolean() const { return type_ == Type::Boolean; }
  bool is_number() const { return type_ == Type::Number; }
  bool is_string() const { return type_ == Type::String; }
  bool is_object() const { return type_ == Type::Object; }
  bool is_primitive() const { return type_ != Type::Object; }

  bool as_boolean() const { return b_; }
  double as_number() const { return n_; }
  const std::string& as_string() const { return s_; }
  Object* as_object() const { return type_ == Type::Object ? o_ : nullptr; }

 private:
  Type type_ = Type::Undefined;
  bool b_ = false;
  double n_ = 0;
  std::string s_;
  Object* o_ = nullptr;
};

}  // namespace vantorel::player::avm1
