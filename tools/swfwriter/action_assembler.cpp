/*
 * Turns the text form of ActionScript bytecode into bytes, one source line at a time. run strips
 * comments and hands each line to statement, which appends an action to the innermost open block
 * or opens, divides or closes a block. Blocks sit on a stack because a body's size comes before
 * the body in the output: the body is gathered separately, and close_block then writes the sized
 * record and the body into the parent. Branches are written with an empty offset and patched by
 * close_labels when their block or section ends. Failures travel as false, with the text in
 * error_.
 */
#include "tools/swfwriter/action_assembler.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace vantorel::swfwriter {

namespace {

using player::make_error;

struct Named {
  const char* name;
  uint8_t code;
};

// Actions without operands (and those whose operands come from the stack).
constexpr Named kPlain[] = {
    {"nextFrame", 0x04}, {"prevFrame", 0x05}, {"play", 0x06}, {"stop", 0x07},
    {"toggleQuality", 0x08}, {"stopSounds", 0x09}, {"add", 0x0A}, {"subtract", 0x0B},
    {"multiply", 0x0C}, {"divide", 0x0D}, {"equals", 0x0E}, {"less", 0x0F}, {"and", 0x10},
    {"or", 0x11}, {"not", 0x12}, {"stringEquals", 0x13}, {"stringLength", 0x14},
    {"stringExtract", 0x15}, {"pop", 0x17}, {"toInteger", 0x18}, {"getVariable", 0x1C},
    {"setVariable", 0x1D}, {"setTarget2", 0x20}, {"stringAdd", 0x21}, {"getProperty", 0x22},
    {"setProperty", 0x23}, {"cloneSprite", 0x24}, {"removeSprite", 0x25}, {"trace", 0x26},
    {"startDrag", 0x27}, {"endDrag", 0x28}, {"stringLess", 0x29}, {"throw", 0x2A},
    {"castOp", 0x2B}, {"implementsOp", 0x2C}, {"randomNumber", 0x30}, {"mbStringLength", 0x31},
    {"charToAscii", 0x32}, {"asciiToChar", 0x33}, {"getTime", 0x34}, {"mbStringExtract", 0x35},
    {"mbCharToAscii", 0x36}, {"mbAsciiToChar", 0x37}, {"delete", 0x3A}, {"delete2", 0x3B},
    {"defineLocal", 0x3C}, {"callFunction", 0x3D}, {"return", 0x3E}, {"modulo", 0x3F},
    {"newObject", 0x40}, {"defineLocal2", 0x41}, {"initArray", 0x42}, {"initObject", 0x43},
    {"typeOf", 0x44}, {"targetPath", 0x45}, {"enumerate", 0x46}, {"add2", 0x47}, {"less2", 0x48},
    {"equals2", 0x49}, {"toNumber", 0x4A}, {"toString", 0x4B}, {"pushDuplicate", 0x4C},
    {"stackSwap", 0x4D}, {"getMember", 0x4E}, {"setMember", 0x4F}, {"increment", 0x50},
    {"decrement", 0x51}, {"callMethod", 0x52}, {"newMethod", 0x53}, {"instanceOf", 0x54},
    {"enumerate2", 0x55}, {"bitAnd", 0x60}, {"bitOr", 0x61}, {"bitXor", 0x62},
    {"bitLShift", 0x63}, {"bitRShift", 0x64}, {"bitURShift", 0x65}, {"strictEquals", 0x66},
    {"greater", 0x67}, {"stringGreater", 0x68}, {"extends", 0x69}, {"call", 0x9E},
    {"getURL2", 0x9A}, {"end", 0x00},
};

// The casts to unsigned char are needed because tolower is undefined for negative char values.
bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// The result is a view into the caller's text. A carriage return counts as space, so sources with
// CRLF line ends work too.
std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Low byte first: 0x0102 becomes 02 01.
void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v));
  out.push_back(static_cast<uint8_t>(v >> 8));
}

void put_string(std::vector<uint8_t>& out, std::string_view s) {
  out.insert(out.end(), s.begin(), s.end());
  out.push_back(0);
}

// Splits "a, "b, c", 3" at the commas outside quotes.
std::vector<std::string_view> split_operands(std::string_view s) {
  std::vector<std::string_view> out;
  bool quoted = false;
  size_t start = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    // Inside quotes a backslash takes the next character with it, so an escaped quote does not end
    // the string and a comma after it does not split.
    if (s[i] == '\\' && quoted) {
      ++i;
    } else if (s[i] == '"') {
      quoted = !quoted;
    } else if (s[i] == ',' && !quoted) {
      out.push_back(trim(s.substr(start, i - start)));
      start = i + 1;
    }
  }
  // The last piece is kept only if it holds something, so empty text gives no operands and a
  // trailing comma adds none. An empty piece between two commas is kept.
  if (!trim(s.substr(start)).empty()) out.push_back(trim(s.substr(start)));
  return out;
}

// Gives nullopt for text that is not wrapped in double quotes, which callers use to tell strings
// from other operands.
std::optional<std::string> quoted(std::string_view s) {
  if (s.size() < 2 || s.front() != '"' || s.back() != '"') return std::nullopt;
  std::string out;
  for (size_t i = 1; i + 1 < s.size(); ++i) {
    // The bound keeps a backslash just before the closing quote from taking that quote as its
    // character. Apart from n and t, an escaped character stands for itself, which covers quotes
    // and backslashes.
    if (s[i] == '\\' && i + 2 < s.size()) {
      char c = s[++i];
      out.push_back(c == 'n' ? '\n' : c == 't' ? '\t' : c);
    } else {
      out.push_back(s[i]);
    }
  }
  return out;
}

std::optional<long> integer(std::string_view s) {
  std::string t(s);
  char* end = nullptr;
  // Base 0 follows C's prefixes: "0x10" is 16 and "010" is 8. The copy in t supplies the
  // terminator strtol needs, and anything left after the number makes the text no integer, so
  // "1.5" is refused here.
  long v = std::strtol(t.c_str(), &end, 0);
  if (t.empty() || *end) return std::nullopt;
  return v;
}

// A block of actions being built: its bytes, labels and the branches still to patch.
struct Block {
  enum class Kind { Top, Function, With, Try } kind = Kind::Top;
  std::vector<uint8_t> bytes;
  // Label name to offset within this block's own bytes. A branch is looked up only here, so it
  // cannot reach a label in another block.
  std::map<std::string, size_t> labels;
  struct Fixup {
    size_t at;    // of the 16-bit offset
    size_t base;  // the offset counts from here (the next action)
    std::string label;
    // Kept for the error message, since a missing label is noticed only when the block or section
    // closes.
    int line;
  };
  std::vector<Fixup> fixups;
  // Function: the record up to (not including) the body size. Try: the sections so far.
  std::vector<uint8_t> header;
  // The action code for a Function block, set when it opens; close_block writes the codes of With
  // and Try itself.
  uint8_t code = 0;
  std::vector<std::vector<uint8_t>> sections;  // try, catch, finally
  // Index of the section now being gathered in bytes: 0 try, 1 catch, 2 finally. It only moves
  // forward.
  int section = 0;
  // Bit 1 marks a catch section, 2 a finally section, and 4 a caught value that goes to a register
  // instead of a name.
  uint8_t try_flags = 0;
};

class Assembler {
 public:
  player::Expected<std::vector<uint8_t>> run(std::string_view source) {
    blocks_.push_back(std::make_unique<Block>());
    size_t from = 0;
    // With <= a source that ends in a newline gets one more, empty pass, which does nothing. The
    // loop ends because from moves to one past the line end, beyond the source's size on the last
    // line.
    while (from <= source.size()) {
      size_t nl = source.find('\n', from);
      if (nl == std::string_view::npos) nl = source.size();
      ++line_;
      std::string_view text = source.substr(from, nl - from);
      if (size_t hash = comment_at(text); hash != std::string_view::npos) text = text.substr(0, hash);
      text = trim(text);
      // statement looks at the last character of its text, so empty lines must be dropped before
      // the call.
      if (!text.empty() && !statement(text)) return make_error("line " + std::to_string(line_) + ": " + error_);
      from = nl + 1;
    }
    // Only the Top block pushed above may remain; a larger stack means a function, with or try
    // still waits for its end.
    if (blocks_.size() != 1) return make_error("a block is not closed with end");
    std::vector<uint8_t> out;
    if (!close_labels(*blocks_.back(), out)) return make_error(error_);
    out.push_back(0);
    return out;
  }

 private:
  // Follows the same quoting rules as split_operands, so a # inside a string is kept as text.
  static size_t comment_at(std::string_view s) {
    bool q = false;
    for (size_t i = 0; i < s.size(); ++i) {
      if (s[i] == '\\' && q) {
        ++i;
      } else if (s[i] == '"') {
        q = !q;
      } else if (s[i] == '#' && !q) {
        return i;
      }
    }
    return std::string_view::npos;
  }

  // Returns false so that a caller can store the message and give up in one statement.
  bool fail(std::string why) {
    error_ = std::move(why);
    return false;
  }

  Block& top() { return *blocks_.back(); }

  // Codes from 0x80 up carry a 16-bit payload length, lower ones are a single byte and ignore the
  // payload. "store r:1" becomes 87 01 00 01, and "call" with its empty payload becomes 9E 00 00.
  void emit(uint8_t code, const std::vector<uint8_t>& payload = {}) {
    auto& b = top().bytes;
    b.push_back(code);
    if (code >= 0x80) {
      put16(b, static_cast<uint32_t>(payload.size()));
      b.insert(b.end(), payload.begin(), payload.end());
    }
  }

  // Appends one typed value, a tag byte and its data, to a push payload. The order of the tests
  // matters: quoted text comes first, so "null" in quotes stays a string, and integers come before
  // doubles, so 1 is stored as an integer and 1.0 as a double.
  bool push_value(std::string_view v, std::vector<uint8_t>& p) {
    if (auto s = quoted(v)) {
      p.push_back(0);
      put_string(p, *s);
    } else if (v == "null") {
      p.push_back(2);
    } else if (v == "undefined") {
      p.push_back(3);
    } else if (v == "true" || v == "false") {
      p.push_back(5);
      p.push_back(v == "true");
    } else if (v.substr(0, 2) == "r:") {
      auto n = integer(v.substr(2));
      if (!n || *n < 0 || *n > 255) return fail("bad register " + std::string(v));
      p.push_back(4);
      p.push_back(static_cast<uint8_t>(*n));
    } else if (v.substr(0, 2) == "c:") {
      auto n = integer(v.substr(2));
      if (!n || *n < 0 || *n > 65535) return fail("bad constant " + std::string(v));
      // An index below 256 takes the one-byte form: c:5 becomes 08 05, while c:300 becomes 09 2C
      // 01.
      p.push_back(*n < 256 ? 8 : 9);
      if (*n < 256) {
        p.push_back(static_cast<uint8_t>(*n));
      } else {
        put16(p, static_cast<uint32_t>(*n));
      }
    } else if (auto n = integer(v); n && *n >= INT32_MIN && *n <= INT32_MAX) {
      p.push_back(7);
      uint32_t u = static_cast<uint32_t>(static_cast<int32_t>(*n));
      for (int i = 0; i < 4; ++i) p.push_back(static_cast<uint8_t>(u >> (8 * i)));
    } else {
      // What is left is a number with a fraction or exponent, or a whole number outside the 32-bit
      // range. Text that strtod does not use up entirely is refused.
      std::string t(v);
      char* end = nullptr;
      double d = std::strtod(t.c_str(), &end);
      if (t.empty() || *end) return fail("bad value " + t);
      uint64_t bits;
      std::memcpy(&bits, &d, 8);
      // ActionScript's double: the high word first, each word little-endian.
      uint32_t hi = static_cast<uint32_t>(bits >> 32), lo = static_cast<uint32_t>(bits);
      // For 1.5 the bits are 3FF80000 00000000, so the bytes after the tag are 00 00 F8 3F 00 00
      // 00 00.
      p.push_back(6);
      for (int i = 0; i < 4; ++i) p.push_back(static_cast<uint8_t>(hi >> (8 * i)));
      for (int i = 0; i < 4; ++i) p.push_back(static_cast<uint8_t>(lo >> (8 * i)));
    }
    return true;
  }

  bool branch(uint8_t code, std::string_view label) {
    if (label.empty()) return fail("a branch needs a label");
    emit(code, {0, 0});
    Block& b = top();
    // The offset is the last two bytes just emitted, and it counts from the end of the action. A
    // jump that opens a block is 99 02 00 00 00, so at is 3 and base is 5.
    b.fixups.push_back({b.bytes.size() - 2, b.bytes.size(), std::string(label), line_});
    return true;
  }

  // Fills in the branch offsets and moves the finished bytes to out. It runs once no more labels
  // can be added, which is what lets a branch name a label further down.
  bool close_labels(Block& b, std::vector<uint8_t>& out) {
    for (const auto& f : b.fixups) {
      auto it = b.labels.find(f.label);
      if (it == b.labels.end()) return fail("line " + std::to_string(f.line) + ": no label " + f.label);
      // Signed, because a branch may go back: from base 5 to a label at 0 the offset is -5, stored
      // as FB FF.
      auto off = static_cast<int32_t>(it->second) - static_cast<int32_t>(f.base);
      b.bytes[f.at] = static_cast<uint8_t>(off);
      b.bytes[f.at + 1] = static_cast<uint8_t>(off >> 8);
    }
    out = std::move(b.bytes);
    return true;
  }

  // "NAME(a, r:1 b)" -> the name and (register, name) pairs.
  bool signature(std::string_view s, std::string& name, std::vector<std::pair<int, std::string>>& params,
                 std::string_view& rest) {
    size_t open = s.find('('), close = s.find(')');
    if (open == std::string_view::npos || close == std::string_view::npos || close < open)
      return fail("a function needs (parameters)");
    // The name may be empty, which gives an anonymous function.
    name = std::string(trim(s.substr(0, open)));
    for (std::string_view p : split_operands(s.substr(open + 1, close - open - 1))) {
      int reg = 0;
      // For "r:1 b" the space is at 3, so the register is the text between "r:" and it, and the
      // name is what follows. A parameter without a prefix keeps register 0.
      if (p.substr(0, 2) == "r:") {
        size_t sp = p.find(' ');
        auto n = integer(p.substr(2, sp == std::string_view::npos ? std::string_view::npos : sp - 2));
        if (!n || *n < 0 || *n > 255) return fail("bad parameter register");
        reg = static_cast<int>(*n);
        p = sp == std::string_view::npos ? std::string_view{} : trim(p.substr(sp));
      }
      params.emplace_back(reg, std::string(p));
    }
    rest = trim(s.substr(close + 1));
    return true;
  }

  bool open_function(std::string_view args, bool v2) {
    std::string name;
    std::vector<std::pair<int, std::string>> params;
    std::string_view rest;
    if (!signature(args, name, params, rest)) return false;
    long regs = 0, flags = 0;
    // Takes the options as pairs of key and number in any order. A key with nothing after it
    // fails, because empty text is no integer.
    while (!rest.empty()) {
      size_t sp = rest.find(' ');
      std::string_view key = rest.substr(0, sp);
      rest = sp == std::string_view::npos ? std::string_view{} : trim(rest.substr(sp));
      sp = rest.find(' ');
      auto value = integer(rest.substr(0, sp));
      rest = sp == std::string_view::npos ? std::string_view{} : trim(rest.substr(sp));
      if (!value) return fail("bad value for " + std::string(key));
      if (key == "regs") {
        regs = *value;
      } else if (key == "flags") {
        flags = *value;
      } else {
        return fail("unknown function option " + std::string(key));
      }
    }
    auto b = std::make_unique<Block>();
    b->kind = Block::Kind::Function;
    b->code = v2 ? 0x8E : 0x9B;
    // The body size is left out here and added by close_block. "function2 f(r:1 a) regs 2 flags 1"
    // gives 66 00, 01 00, 02, 01 00, 01, 61 00: name, parameter count, registers, flags, then the
    // parameter's register and name.
    put_string(b->header, name);
    put16(b->header, static_cast<uint32_t>(params.size()));
    if (v2) {
      b->header.push_back(static_cast<uint8_t>(regs));
      put16(b->header, static_cast<uint32_t>(flags));
    }
    for (const auto& [reg, pname] : params) {
      if (v2) b->header.push_back(static_cast<uint8_t>(reg));
      put_string(b->header, pname);
    }
    blocks_.push_back(std::move(b));
    return true;
  }

  bool open_try(std::string_view args) {
    auto b = std::make_unique<Block>();
    b->kind = Block::Kind::Try;
    args = trim(args);
    if (args.substr(0, 5) == "catch") {
      std::string_view target = trim(args.substr(5));
      // The header of a Try block holds only the catch target: one byte for a register, or a
      // terminated name. Flag 4 tells a reader which of the two it is.
      b->try_flags |= 1;
      if (target.substr(0, 2) == "r:") {
        auto n = integer(target.substr(2));
        if (!n || *n < 0 || *n > 255) return fail("bad catch register");
        b->try_flags |= 4;
        b->header.push_back(static_cast<uint8_t>(*n));
      } else {
        put_string(b->header, target);
      }
    } else if (!args.empty()) {
      return fail("try takes catch NAME or catch r:N");
    } else {
      put_string(b->header, "");
    }
    blocks_.push_back(std::move(b));
    return true;
  }

  bool close_block() {
    if (blocks_.size() < 2) return fail("end without a block");
    // The block leaves the stack before anything is emitted, so that emit and top() below refer to
    // its parent.
    std::unique_ptr<Block> b = std::move(blocks_.back());
    blocks_.pop_back();
    std::vector<uint8_t> body;
    if (!close_labels(*b, body)) return false;
    switch (b->kind) {
      case Block::Kind::Function: {
        std::vector<uint8_t> p = b->header;
        // The size goes at the end of the record. The body follows after the switch and is not
        // part of the length emit writes.
        put16(p, static_cast<uint32_t>(body.size()));
        emit(b->code, p);
        break;
      }
      case Block::Kind::With:
        emit(0x94, {static_cast<uint8_t>(body.size()), static_cast<uint8_t>(body.size() >> 8)});
        break;
      case Block::Kind::Try: {
        b->sections.push_back(std::move(body));
        // The record has three sizes whatever sections were written, so missing ones are added as
        // empty.
        b->sections.resize(3);
        if (!b->sections[2].empty() || b->section == 2) b->try_flags |= 2;
        // "try catch e" with play in the try section and stop in the catch gives 8F 09 00, flags
        // 01, sizes 01 00 01 00 00 00, name 65 00, then the bodies 06 and 07.
        std::vector<uint8_t> p{b->try_flags};
        for (const auto& s : b->sections) put16(p, static_cast<uint32_t>(s.size()));
        p.insert(p.end(), b->header.begin(), b->header.end());
        emit(0x8F, p);
        for (const auto& s : b->sections) top().bytes.insert(top().bytes.end(), s.begin(), s.end());
        // Returns here because body was moved into sections and the bodies are already appended.
        return true;
      }
      case Block::Kind::Top: return fail("end without a block");
    }
    top().bytes.insert(top().bytes.end(), body.begin(), body.end());
    return true;
  }

  // catch / finally inside a try block: the section so far is complete.
  bool next_section(int to) {
    Block& b = top();
    // Since to must be greater than the current section, a second catch or a catch after finally
    // is refused.
    if (b.kind != Block::Kind::Try || to <= b.section) return fail("catch or finally outside a try block");
    std::vector<uint8_t> body;
    if (!close_labels(b, body)) return false;
    // Offsets count within one section, so labels and branches do not carry over to the next.
    b.labels.clear();
    b.fixups.clear();
    // A section's index gives its meaning. When finally follows try directly, the loop below puts
    // an empty catch between them.
    b.sections.push_back(std::move(body));
    while (static_cast<int>(b.sections.size()) < to) b.sections.emplace_back();
    b.section = to;
    if (to == 1) b.try_flags |= 1;
    return true;
  }

  bool statement(std::string_view text) {
    if (text.back() == ':' && text.find(' ') == std::string_view::npos) {
      // A label marks the offset of the next action to be emitted. Given twice in one block or
      // section, the later place wins.
      top().labels[std::string(text.substr(0, text.size() - 1))] = top().bytes.size();
      return true;
    }
    // Stopping at "(" as well lets a function without a name be written with no space before its
    // parameters.
    size_t sp = text.find_first_of(" (");
    std::string_view word = text.substr(0, sp);
    std::string_view args = sp == std::string_view::npos ? std::string_view{} : trim(text.substr(sp));
    if (word == "push") {
      std::vector<uint8_t> p;
      for (std::string_view v : split_operands(args)) {
        if (!push_value(v, p)) return false;
      }
      // The values on one line share a single push action, with one length for the lot.
      emit(0x96, p);
      return true;
    }
    if (word == "constants") {
      std::vector<uint8_t> p;
      auto list = split_operands(args);
      put16(p, static_cast<uint32_t>(list.size()));
      for (std::string_view v : list) {
        auto s = quoted(v);
        if (!s) return fail("constants are quoted strings");
        put_string(p, *s);
      }
      emit(0x88, p);
      return true;
    }
    if (word == "jump") return branch(0x99, args);
    if (word == "if") return branch(0x9D, args);
    if (word == "store") {
      auto n = args.substr(0, 2) == "r:" ? integer(args.substr(2)) : std::nullopt;
      if (!n || *n < 0 || *n > 255) return fail("store takes r:N");
      emit(0x87, {static_cast<uint8_t>(*n)});
      return true;
    }
    if (word == "gotoFrame") {
      auto n = integer(args);
      if (!n) return fail("gotoFrame takes a frame index");
      emit(0x81, {static_cast<uint8_t>(*n), static_cast<uint8_t>(*n >> 8)});
      return true;
    }
    if (word == "gotoFrame2") {
      emit(0x9F, {static_cast<uint8_t>(args == "play" ? 1 : 0)});
      return true;
    }
    if (word == "gotoLabel" || word == "setTarget") {
      auto s = quoted(args);
      if (!s) return fail(std::string(word) + " takes a quoted string");
      std::vector<uint8_t> p;
      put_string(p, *s);
      emit(word == "gotoLabel" ? 0x8C : 0x8B, p);
      return true;
    }
    if (word == "raw") {
      // Works on a copy, as strtol needs a terminated string. The bytes bypass emit, so no length
      // is added and the text must give its own. Each group of digits is one byte: "05 01" is two
      // bytes, while "0501" exceeds 255 and fails.
      std::string hex(args);
      char* cur = hex.data();
      while (*cur) {
        char* end = nullptr;
        long v = std::strtol(cur, &end, 16);
        if (end == cur || v < 0 || v > 255) return fail("raw takes hex bytes");
        top().bytes.push_back(static_cast<uint8_t>(v));
        cur = end;
        while (*cur == ' ') ++cur;
      }
      return true;
    }
    if (word == "function") return open_function(args, false);
    if (word == "function2") return open_function(args, true);
    if (word == "with") {
      auto b = std::make_unique<Block>();
      b->kind = Block::Kind::With;
      blocks_.push_back(std::move(b));
      return true;
    }
    if (word == "try") return open_try(args);
    if (word == "catch") return next_section(1);
    if (word == "finally") return next_section(2);
    // With no block open, "end" falls through to the table and writes the End action, 00.
    if (word == "end" && blocks_.size() > 1) return close_block();
    for (const Named& n : kPlain) {
      if (same_name(word, n.name)) {
        if (!args.empty()) return fail(std::string(n.name) + " takes no operands");
        emit(n.code);
        return true;
      }
    }
    return fail("unknown action " + std::string(word));
  }

  // The first entry is the Top block and the last the innermost open one. Holding them by pointer
  // keeps a Block in place when the vector grows.
  std::vector<std::unique_ptr<Block>> blocks_;
  int line_ = 0;
  std::string error_;
};

}  // namespace

// A fresh Assembler for each call, so no labels, blocks or line count carry over.
player::Expected<std::vector<uint8_t>> assemble_actions(std::string_view source) {
  return Assembler().run(source);
}

}  // namespace vantorel::swfwriter
