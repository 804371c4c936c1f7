// XML text to a node tree and back, as Flash Player 8 reads and writes it: elements, text,
// CDATA, the five named entities and numeric ones, comments dropped, <?...?> and <!DOCTYPE>
// kept aside, and the status codes of the first error. Both directions walk the tree without
// recursion, so a document nested a million deep costs memory, never the stack.
#include <cstdint>
#include <utility>

#include "player/avm1/builtins/xml_node.h"
#include "player/avm1/strings.h"

namespace vantorel::player::avm1::builtins {

namespace {

// Zero means no error. The first of these to be set ends the loop in run, so a later error cannot
// replace it.
enum Status : int {
  kCdataOpen = -2,
  kDeclOpen = -3,
  kDoctypeOpen = -4,
  kCommentOpen = -5,
  kMalformed = -6,
  kAttributeOpen = -8,
  // Stands both for elements still open at the end of the text and for an end tag that does not
  // match the innermost open element.
  kStartWithoutEnd = -9,
  kEndWithoutStart = -10,
};

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

bool all_space(std::string_view s) {
  for (char c : s)
    if (!is_space(c)) return false;
  return true;
}

// "&#65;", "&#x41;": the character, or nothing when it is no number.
bool numeric_entity(std::string_view body, std::string& out) {
  if (body.size() < 2 || body[0] != '#') return false;
  uint32_t c = 0;
  bool hex = body[1] == 'x' || body[1] == 'X';
  size_t i = hex ? 2 : 1;
  // Rejects "#x" with no digits after it.
  if (i >= body.size()) return false;
  for (; i < body.size(); ++i) {
    char d = body[i];
    int v;
    if (d >= '0' && d <= '9') v = d - '0';
    else if (hex && d >= 'a' && d <= 'f') v = d - 'a' + 10;
    else if (hex && d >= 'A' && d <= 'F') v = d - 'A' + 10;
    else return false;
    // For "#x41" this gives 4, then 4 * 16 + 1 = 65, the letter A. Checking the limit after each
    // digit also keeps c small enough that the next multiplication cannot overflow 32 bits.
    c = c * (hex ? 16 : 10) + static_cast<uint32_t>(v);
    if (c > 0x10ffff) return false;
  }
  if (c == 0) return false;
  append_utf8(out, c);
  return true;
}

// Entities replaced; one Flash does not know stays as written.
std::string unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') {
      out += s[i];
      continue;
    }
    size_t end = s.find(';', i + 1);
    // Entities are short; a ';' far away ends no entity.
    if (end == std::string_view::npos || end - i > 12) {
      out += '&';
      continue;
    }
    std::string_view body = s.substr(i + 1, end - i - 1);
    if (body == "amp") out += '&';
    else if (body == "lt") out += '<';
    else if (body == "gt") out += '>';
    else if (body == "quot") out += '"';
    else if (body == "apos") out += '\'';
    else if (!numeric_entity(body, out)) {
      out += '&';
      continue;
    }
    // Moves to the ';', which the loop then steps over. What was put out is not read again:
    // "&amp;lt;" becomes "&lt;", not "<".
    i = end;
  }
  return out;
}

class Parser {
 public:
  Parser(Vm& vm, XmlData* document, std::string_view text, bool ignore_white)
      : vm_(vm), s_(text), ignore_white_(ignore_white) {
    // The document stays at the bottom of the stack, as end_tag refuses to close it, so
    // open_.back() is valid throughout the parse.
    open_.push_back(document);
  }

  // Each turn either moves pos_ forward or sets the status, so the loop ends. The result is moved
  // out, so a parser can run only once.
  XmlParseResult run() {
    while (pos_ < s_.size() && r_.status == 0) {
      if (s_[pos_] == '<') {
        markup();
      } else {
        size_t end = s_.find('<', pos_);
        if (end == std::string_view::npos) end = s_.size();
        text(s_.substr(pos_, end - pos_));
        pos_ = end;
      }
    }
    if (r_.status == 0 && open_.size() > 1) r_.status = kStartWithoutEnd;
    return std::move(r_);
  }

 private:
  bool starts(std::string_view what) const { return s_.substr(pos_, what.size()) == what; }

  void add(XmlData* node) { xml_insert(vm_, open_.back(), node, SIZE_MAX); }

  void text(std::string_view raw) {
    // The test is on the text as written, before entities are replaced: a lone "&#32;" is kept as
    // a text node holding a space even with ignoreWhite.
    if (ignore_white_ && all_space(raw)) return;
    std::string t = unescape(raw);
    vm_.charge(t.size());
    XmlData* node = new_xml_node(vm_, kTextNode);
    node->value = Value(std::move(t));
    add(node);
  }

  // Everything from pos_ up to and including end, or the status when end never comes.
  bool until(std::string_view end, int status, std::string_view& body) {
    size_t at = s_.find(end, pos_);
    if (at == std::string_view::npos) {
      r_.status = status;
      return false;
    }
    body = s_.substr(pos_, at + end.size() - pos_);
    pos_ = at + end.size();
    return true;
  }

  // The order of the tests matters: comments and CDATA also begin with "<!", so they must be tried
  // before the doctype branch, which takes whatever else starts that way.
  void markup() {
    std::string_view body;
    if (starts("<!--")) {
      until("-->", kCommentOpen, body);
    } else if (starts("<![CDATA[")) {
      if (!until("]]>", kCdataOpen, body)) return;
      // Cuts the 9 characters of "<![CDATA[" and the 3 of "]]>": a body of 13 characters leaves 1.
      // The content is stored without replacing entities, and ignoreWhite does not apply to it.
      std::string_view content = body.substr(9, body.size() - 12);
      vm_.charge(content.size());
      XmlData* node = new_xml_node(vm_, kTextNode);
      node->value = Value(std::string(content));
      add(node);
    } else if (starts("<!")) {
      doctype();
    } else if (starts("<?")) {
      if (!until("?>", kDeclOpen, body)) return;
      r_.xml_decl += body;
      r_.has_xml_decl = true;
    } else if (starts("</")) {
      end_tag();
    } else {
      start_tag();
    }
  }

  // <!DOCTYPE ...> with an internal subset in brackets, whose '>' do not end it.
  void doctype() {
    size_t i = pos_ + 2;
    int brackets = 0;
    for (; i < s_.size(); ++i) {
      // In "<!DOCTYPE a [<!ELEMENT b ANY>]>" the first '>' comes while brackets is 1 and is passed
      // over; the one after ']' ends the declaration.
      if (s_[i] == '[') ++brackets;
      else if (s_[i] == ']' && brackets > 0) --brackets;
      else if (s_[i] == '>' && brackets == 0) break;
    }
    if (i >= s_.size()) {
      r_.status = kDoctypeOpen;
      return;
    }
    r_.doctype = std::string(s_.substr(pos_, i + 1 - pos_));
    r_.has_doctype = true;
    pos_ = i + 1;
  }

  // May return an empty view, without moving, when a delimiter comes first; the start tag and
  // attribute code treat that as malformed.
  std::string_view name() {
    size_t start = pos_;
    while (pos_ < s_.size() && !is_space(s_[pos_]) && s_[pos_] != '>' && s_[pos_] != '/' &&
           s_[pos_] != '=' && s_[pos_] != '<')
      ++pos_;
    return s_.substr(start, pos_ - start);
  }

  void skip_space() {
    while (pos_ < s_.size() && is_space(s_[pos_])) ++pos_;
  }

  void end_tag() {
    pos_ += 2;
    std::string_view n = name();
    skip_space();
    if (pos_ >= s_.size() || s_[pos_] != '>') {
      r_.status = kMalformed;
      return;
    }
    ++pos_;
    // Checked before the names are compared, since with nothing but the document open there is no
    // start tag to match.
    if (open_.size() <= 1) {
      r_.status = kEndWithoutStart;
      return;
    }
    const Value& open_name = open_.back()->name;
    if (!open_name.is_string() || open_name.as_string() != n) {
      r_.status = kStartWithoutEnd;
      return;
    }
    open_.pop_back();
  }

  void start_tag() {
    ++pos_;
    std::string_view n = name();
    if (n.empty()) {
      r_.status = kMalformed;
      return;
    }
    // The node joins the tree only once its tag is complete, so a tag that breaks off in the
    // middle leaves no half-read element behind.
    XmlData* node = new_xml_node(vm_, kElementNode);
    node->name = Value(std::string(n));
    while (true) {
      skip_space();
      if (pos_ >= s_.size()) {
        r_.status = kMalformed;
        return;
      }
      if (s_[pos_] == '>') {
        ++pos_;
        // add must come before push_back: it appends to open_.back(), which still has to be the
        // parent. A "/>" element is added but not pushed, as no end tag will follow.
        add(node);
        open_.push_back(node);
        return;
      }
      if (starts("/>")) {
        pos_ += 2;
        add(node);
        return;
      }
      if (!attribute(node)) return;
    }
  }

  bool attribute(XmlData* node) {
    std::string_view key = name();
    skip_space();
    if (key.empty() || pos_ >= s_.size() || s_[pos_] != '=') {
      r_.status = kMalformed;
      return false;
    }
    ++pos_;
    skip_space();
    if (pos_ >= s_.size() || (s_[pos_] != '"' && s_[pos_] != '\'')) {
      r_.status = kMalformed;
      return false;
    }
    // The value runs to the next quote of the same kind, so the other kind, '<' and '>' may appear
    // inside it.
    char quote = s_[pos_++];
    size_t end = s_.find(quote, pos_);
    if (end == std::string_view::npos) {
      r_.status = kAttributeOpen;
      return false;
    }
    std::string v = unescape(s_.substr(pos_, end - pos_));
    pos_ = end + 1;
    vm_.charge(key.size() + v.size());
    // The first of two attributes of one name is the one kept.
    if (!node->attributes->own(vm_.key(key))) node->attributes->put(vm_.key(key), key, Value(std::move(v)));
    return true;
  }

  Vm& vm_;
  // Only a view, so the text must outlive the parser; xml_parse creates and runs it within one
  // call.
  std::string_view s_;
  bool ignore_white_;
  size_t pos_ = 0;
  std::vector<XmlData*> open_;  // the document, then each element not yet closed
  XmlParseResult r_;
};

}  // namespace

std::string xml_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&apos;"; break;
      default: out += c;
    }
  }
  return out;
}

XmlParseResult xml_parse(Vm& vm, XmlData* document, std::string_view text, bool ignore_white) {
  xml_clear_children(vm, document);
  return Parser(vm, document, text, ignore_white).run();
}

std::string xml_serialize(Vm& vm, XmlData* root) {
  std::string out;
  auto emit = [&](std::string_view s) {
    vm.charge(s.size());
    out += s;
  };
  // Writes what comes before a node's children and returns true only when the children, and then
  // close, are still to come. Text nodes are finished here, and one whose value is no string
  // writes nothing.
  auto open = [&](XmlData* n) {
    if (n->type != kElementNode) {
      if (n->value.is_string()) emit(xml_escape(n->value.as_string()));
      return false;
    }
    if (!n->name.is_string()) {
      // A document: its declarations, then its children.
      if (n == root) {
        for (const char* p : {"xmlDecl", "docTypeDecl"}) {
          Value v = vm.get(n->self, p);
          if (!v.is_undefined()) emit(vm.to_string(v));
        }
      }
      return true;
    }
    emit("<");
    emit(n->name.as_string());
    // Loops over a copy, because a getter can run script that changes the attributes during the
    // loop.
    for (const Property& p : std::vector<Property>(n->attributes->properties())) {
      if (p.flags & kDontEnum) continue;
      emit(" ");
      emit(p.name);
      emit("=\"");
      emit(xml_escape(vm.to_string(p.getter ? vm.get(n->attributes, p.key) : p.value)));
      emit("\"");
    }
    if (n->children.empty()) {
      emit(" />");
      return false;
    }
    emit(">");
    return true;
  };
  // Called for nodes where open returned true. A nameless node wrote no start tag, so it gets no
  // end tag either.
  auto close = [&](XmlData* n) {
    if (!n->name.is_string()) return;
    emit("</");
    emit(n->name.as_string());
    emit(">");
  };
  // Each open element with the index of its next child to write.
  std::vector<std::pair<XmlData*, size_t>> stack;
  if (open(root)) stack.emplace_back(root, 0);
  while (!stack.empty()) {
    auto& [n, next] = stack.back();
    if (next >= n->children.size()) {
      close(n);
      stack.pop_back();
      continue;
    }
    // next is advanced before anything is pushed: emplace_back may move the stack's storage, after
    // which n and next would no longer be valid.
    XmlData* child = xml_data(Value(n->children[next++]));
    if (child && open(child)) stack.emplace_back(child, 0);
  }
  return out;
}

}  // namespace vantorel::player::avm1::builtins
