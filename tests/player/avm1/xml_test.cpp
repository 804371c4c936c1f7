// XML and XMLNode: documents parsed and written back, the status each error gives, and the
// tree edits scripts make.
#include <gtest/gtest.h>

#include <string>

#include "player/avm1/builtins/builtins.h"
#include "tests/player/avm1/script_fixture.h"

namespace vantorel::player::avm1 {
namespace {

// text as a string literal of the action assembler.
std::string literal(const std::string& text) {
  // A raw quote, backslash or newline would end the literal or break the source line, so each is
  // escaped: the text a"b comes out as "a\"b".
  std::string out = "\"";
  for (char c : text) {
    // The backslash goes in first and the character itself follows at the end of the loop body. A
    // newline skips that append, since its escape replaces it.
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

// Traces the status, then the document as toString writes it.
std::string parse_and_write(const std::string& text, bool ignore_white) {
  // Arguments are pushed first, then their count, the object and the method name, the order
  // callMethod takes them in. ignoreWhite must be set before parseXML, because it decides which
  // text nodes that call keeps. The pop drops the call's result, so only the two traces reach the
  // output.
  std::string src =
      "push \"d\", 0, \"XML\"\nnewObject\ndefineLocal\n"
      "push \"d\"\ngetVariable\npush \"ignoreWhite\", " + std::string(ignore_white ? "true" : "false") +
      "\nsetMember\n"
      "push " + literal(text) + ", 1, \"d\"\ngetVariable\npush \"parseXML\"\ncallMethod\npop\n"
      "push \"d\"\ngetVariable\npush \"status\"\ngetMember\ntrace\n"
      "push \"d\"\ngetVariable\ntrace";
  return testing::run_script(src, 8).trace;
}

TEST(Xml, ParsesAndWritesBackAsFlashDoes) {
  struct Case {
    const char* text;
    bool ignore_white;
    const char* status;
    // Often differs from the input: an empty element is written as <b />, attribute quotes become
    // double, and CDATA comes back as escaped text.
    const char* written;
  } cases[] = {
      {"<a><b>text</b><c/></a>", false, "0", "<a><b>text</b><c /></a>"},
      {"<a x=\"1\" y='two'></a>", false, "0", "<a x=\"1\" y=\"two\" />"},
      {"<a t=\"&lt;&amp;&quot;\">&gt;&apos;</a>", false, "0", "<a t=\"&lt;&amp;&quot;\">&gt;&apos;</a>"},
      // Numeric entities become their character; one Flash does not know stays as written.
      {"<a>&#65;&#x42;&thing; &&amp;</a>", false, "0", "<a>AB&amp;thing; &amp;&amp;</a>"},
      {"<a><![CDATA[<raw> & ]]></a>", false, "0", "<a>&lt;raw&gt; &amp; </a>"},
      {"<a><!-- gone --><b/></a>", false, "0", "<a><b /></a>"},
      {"<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e \"x\">]><a/>", false, "0",
       "<?xml version=\"1.0\"?><!DOCTYPE a [<!ENTITY e \"x\">]><a />"},
      {"<a>\n  <b> keep </b>\n</a>", true, "0", "<a><b> keep </b></a>"},
      {"<a>\n  <b> keep </b>\n</a>", false, "0", "<a>\n  <b> keep </b>\n</a>"},
      {"plain text", false, "0", "plain text"},
      {"<a dup=\"1\" dup=\"2\"/>", false, "0", "<a dup=\"1\" />"},
      // Each error's status; what parsed before it stays.
      {"<a><![CDATA[open</a>", false, "-2", "<a />"},
      {"<?xml version", false, "-3", ""},
      {"<!DOCTYPE a [ <b> ", false, "-4", ""},
      {"<a><!-- open", false, "-5", "<a />"},
      {"<a x=1/>", false, "-6", ""},
      {"<a x=\"1/>", false, "-8", ""},
      {"<a><b></b>", false, "-9", "<a><b /></a>"},
      {"<a></b>", false, "-9", "<a />"},
      {"<a/></a>", false, "-10", "<a />"},
      {"", false, "0", ""},
  };
  for (const Case& c : cases) {
    // Each trace ends in a newline, so a document that writes as nothing still leaves an empty
    // second line: the empty input gives "0\n\n".
    EXPECT_EQ(parse_and_write(c.text, c.ignore_white), std::string(c.status) + "\n" + c.written + "\n")
        << c.text;
  }
}

// Drives the tree from C++ by the same property lookups and calls a script would make. Most checks
// compare the text a node writes, which shows the order and nesting of a whole tree at once.
class XmlTree : public ::testing::Test {
 protected:
  // Must stay declared before vm, which takes its address: members are built in this order and
  // destroyed in reverse, so the stage outlives the VM.
  testing::OneClipStage stage;
  Vm vm{8, &stage};

  Value doc(const char* text) {
    Value arg[1] = {Value(text)};
    return vm.construct(vm.get(vm.global, "XML"), arg);
  }
  Value get(const Value& o, const char* name) { return vm.get_member(o, name); }
  // Looks the method up on o and passes o as this, so a script-visible property is what gets
  // called.
  Value call(const Value& o, const char* method, std::vector<Value> args = {}) {
    return vm.call(get(o, method), o, args);
  }
  std::string text(const Value& v) { return vm.to_string(v); }
};

TEST_F(XmlTree, EditsMoveNodesAndKeepChildNodesInStep) {
  Value d = doc("<a><b/></a><c/>");
  Value a = get(d, "firstChild");
  Value b = get(a, "firstChild");
  Value c = get(d, "lastChild");
  // Fetched before any edit, so the length check below reads an array obtained when the document
  // had two children.
  Value list = get(d, "childNodes");
  call(d, "appendChild", {b});  // b leaves a
  EXPECT_EQ(text(d), "<a /><c /><b />");
  EXPECT_EQ(text(get(list, "length")), "3");  // the same array, refreshed
  EXPECT_TRUE(get(b, "parentNode").as_object() == d.as_object());
  // The new node comes first and the reference second: b, now last, moves in front of a.
  call(d, "insertBefore", {b, a});
  EXPECT_EQ(text(d), "<b /><a /><c />");
  EXPECT_TRUE(get(b, "nextSibling").as_object() == a.as_object());
  EXPECT_TRUE(get(b, "previousSibling").is_null());
  // A node never becomes its own descendant.
  call(c, "appendChild", {a});
  // The call before put a inside c, so this one would close a loop. It is ignored, and the tree
  // written next still has a under c.
  call(a, "appendChild", {c});
  EXPECT_EQ(text(d), "<b /><c><a /></c>");
  // The whole subtree goes: a leaves the document along with c, and only b remains.
  call(c, "removeNode");
  EXPECT_EQ(text(d), "<b />");
  EXPECT_TRUE(get(c, "parentNode").is_null());
}

TEST_F(XmlTree, ClonesCopyAttributesAndOnlyDeepCopiesChildren) {
  Value d = doc("<a k=\"v\"><b>t</b></a>");
  Value a = get(d, "firstChild");
  Value shallow = call(a, "cloneNode", {Value::boolean(false)});
  Value deep = call(a, "cloneNode", {Value::boolean(true)});
  EXPECT_EQ(text(shallow), "<a k=\"v\" />");
  EXPECT_EQ(text(deep), "<a k=\"v\"><b>t</b></a>");
  EXPECT_TRUE(get(deep, "parentNode").is_null());
  // Changes the original after cloning. The deep copy still writes "v", so it holds its own
  // attributes object.
  vm.set(get(a, "attributes").as_object(), "k", Value("changed"));
  EXPECT_EQ(text(deep), "<a k=\"v\"><b>t</b></a>");
}

TEST_F(XmlTree, NodeKindsNamesAndNamespaces) {
  Value d = doc("<r xmlns:p=\"urn:p\" xmlns=\"urn:d\"><p:e><f/></p:e>words</r>");
  Value r = get(d, "firstChild");
  Value e = get(r, "firstChild");
  Value words = get(r, "lastChild");
  EXPECT_EQ(text(get(d, "nodeType")), "1");
  EXPECT_TRUE(get(d, "nodeName").is_null());
  EXPECT_EQ(text(get(words, "nodeType")), "3");
  EXPECT_TRUE(get(words, "nodeName").is_null());
  EXPECT_EQ(text(get(words, "nodeValue")), "words");
  EXPECT_EQ(text(get(e, "prefix")), "p");
  EXPECT_EQ(text(get(e, "localName")), "e");
  EXPECT_EQ(text(get(e, "namespaceURI")), "urn:p");
  // f has no prefix and declares nothing, so it takes the default namespace from r, two levels up.
  EXPECT_EQ(text(get(get(e, "firstChild"), "namespaceURI")), "urn:d");
  EXPECT_EQ(text(call(e, "getNamespaceForPrefix", {Value("p")})), "urn:p");
  EXPECT_TRUE(call(e, "getNamespaceForPrefix", {Value("q")}).is_null());
  EXPECT_EQ(text(call(e, "getPrefixForNamespace", {Value("urn:p")})), "p");
  // nodeType is read-only; nodeName set to undefined keeps what it had.
  vm.set(e.as_object(), "nodeType", Value(3));
  vm.set(e.as_object(), "nodeName", Value());
  EXPECT_EQ(text(get(e, "nodeType")), "1");
  EXPECT_EQ(text(get(e, "nodeName")), "p:e");
}

TEST_F(XmlTree, OnlyWhatInheritsTheClassBecomesANode) {
  Value xml = vm.get(vm.global, "XML");
  Value src[1] = {Value("<a/>")};
  Object* plain = vm.new_object();
  // Calls the constructor as a plain function with an ordinary object as this. No node is
  // attached, so firstChild is undefined rather than the null an empty node would give.
  vm.call(xml, Value(plain), src);
  EXPECT_TRUE(get(Value(plain), "firstChild").is_undefined());
  // A subclass' super call makes its own object the document.
  Object* derived = vm.new_object(get(xml, "prototype").as_object());
  vm.call(xml, Value(derived), src);
  EXPECT_EQ(text(get(Value(derived), "firstChild")), "<a />");
}

TEST_F(XmlTree, DeepDocumentsNeverReachTheStack) {
  // Deep enough that one native call per level, in parsing, writing or cloning, would risk
  // exhausting the stack.
  constexpr int kDepth = 100000;
  std::string text_in;
  for (int i = 0; i < kDepth; ++i) text_in += "<a>";
  for (int i = 0; i < kDepth; ++i) text_in += "</a>";
  Value d = doc(text_in.c_str());
  EXPECT_EQ(text(get(d, "status")), "0");
  std::string out = text(d);
  EXPECT_EQ(out.substr(0, 6), "<a><a>");
  // The innermost element is empty and writes as <a />, 5 characters. Each of the 99999 around it
  // adds <a> and </a>, 7 characters, for 699998 in all.
  EXPECT_EQ(out.size(), size_t{kDepth - 1} * 7 + 5);
  Value copy = call(get(d, "firstChild"), "cloneNode", {Value::boolean(true)});
  EXPECT_EQ(text(copy).size(), out.size());
  vm.collect();  // the collector's marking walks the tree without recursion too
}

}  // namespace
}  // namespace vantorel::player::avm1

namespace vantorel::player::avm1 {
namespace {

TEST(XmlSocket, ReachesNoNetworkButStillParsesWhatItIsGiven) {
  // The last argument pushed is the first one received, so connect gets "localhost" and then 80.
  // The script replaces onXML but leaves onData alone, then calls onData by hand: the built-in
  // handler parses the text and passes the document to onXML.
  const char* src =
      "push \"s\", 0, \"XMLSocket\"\nnewObject\ndefineLocal\n"
      "push 80, \"localhost\", 2, \"s\"\ngetVariable\npush \"connect\"\ncallMethod\ntrace\n"
      "push \"s\"\ngetVariable\npush \"onXML\"\nfunction (doc)\npush \"doc\"\ngetVariable\n"
      "push \"firstChild\"\ngetMember\npush \"nodeName\"\ngetMember\ntrace\nend\nsetMember\n"
      "push \"<hello/>\", 1, \"s\"\ngetVariable\npush \"onData\"\ncallMethod\npop";
  // The first line is connect's result; the second is the root element's name, traced from inside
  // onXML.
  EXPECT_EQ(testing::run_script(src, 8).trace, "false\nhello\n");
}

}  // namespace
}  // namespace vantorel::player::avm1
