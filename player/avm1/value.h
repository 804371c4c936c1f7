#pragma once
// An ActionScript 1/2 value: undefined, null, a boolean, a number, a string or a reference to
// an object owned by the heap. Strings never change once made, so copies of a value share one
// counted string: copying a value costs no allocation.

#include <cstdint>
#include <string>
#include <utility>

namespace vantorel::player::avm1 {

class Object;

class Value {
 public:
  enum class Type : uint8_t { Undefined, Null, Boolean, Number, String, Object };

  Value() { u_.n = 0; }
  Value(double n) : type_(Type::Number) { u_.n = n; }
  Value(int n) : type_(Type::Number) { u_.n = n; }
  Value(std::string s) : type_(Type::String) { u_.s = new Text{1, std::move(s)}; }
  Value(const char* s) : Value(std::string(s)) {}
  Value(Object* o) : type_(o ? Type::Object : Type::Null) { u_.o = o; }
  static Value null() {
    Value v;
    v.type_ = Type::Null;
    return v;
  }
  static Value boolean(bool b) {
    Value v;
    v.type_ = Type::Boolean;
    v.u_.b = b;
    return v;
  }

  Value(const Value& v) : type_(v.type_), u_(v.u_) {
    if (type_ == Type::String) ++u_.s->refs;
  }
  Value(Value&& v) noexcept : type_(v.type_), u_(v.u_) { v.type_ = Type::Undefined; }
  Value& operator=(const Value& v) {
    if (v.type_ == Type::String) ++v.u_.s->refs;
    release();
    type_ = v.type_;
    u_ = v.u_;
    return *this;
  }
  Value& operator=(Value&& v) noexcept {
    if (this != &v) {
      release();
      type_ = v.type_;
      u_ = v.u_;
      v.type_ = Type::Undefined;
    }
    return *this;
  }
  ~Value() { release(); }

  Type type() const { return type_; }
  bool is_undefined() const { return type_ == Type::Undefined; }
  bool is_null() const { return type_ == Type::Null; }
  bool is_nullish() const { return type_ == Type::Undefined || type_ == Type::Null; }
  bool is_boolean() const { return type_ == Type::Boolean; }
  bool is_number() const { return type_ == Type::Number; }
  bool is_string() const { return type_ == Type::String; }
  bool is_object() const { return type_ == Type::Object; }
  bool is_primitive() const { return type_ != Type::Object; }

  bool as_boolean() const { return type_ == Type::Boolean && u_.b; }
  double as_number() const { return type_ == Type::Number ? u_.n : 0; }
  // The empty string for a value that is none.
  const std::string& as_string() const { return type_ == Type::String ? u_.s->text : empty(); }
  Object* as_object() const { return type_ == Type::Object ? u_.o : nullptr; }

 private:
  struct Text {
    uint32_t refs;
    std::string text;
  };
  static const std::string& empty() {
    static const std::string e;
    return e;
  }
  void release() {
    if (type_ == Type::String && --u_.s->refs == 0) delete u_.s;
  }

  Type type_ = Type::Undefined;
  union {
    bool b;
    double n;
    Object* o;
    Text* s;
  } u_;
};

}  // namespace vantorel::player::avm1
