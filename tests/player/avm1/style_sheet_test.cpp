// TextField.StyleSheet: CSS parsed into named styles (all of a text's rules or none), styles
// set and read as copies, and transform() reading a style's properties as Flash reads them.
#include <gtest/gtest.h>

#include <string>

#include "tests/player/avm1/script_fixture.h"

namespace vantorel::player::avm1 {
namespace {

// A string literal of the action assembler, for text with no quotes, backslashes or newlines.
std::string quoted(const std::string& text) {
  EXPECT_EQ(text.find_first_of("\"\\\n"), std::string::npos) << text;
  return "\"" + text + "\"";
}

const std::string kNewSheet = "push \"s\", 0, \"TextField\"\ngetVariable\npush \"StyleSheet\"\nnewMethod\ndefineLocal\n";

// Calls s.method(arg) and traces what it gives.
std::string call(const char* method, const std::string& arg) {
  return "push " + arg + ", 1, \"s\"\ngetVariable\npush \"" + method + "\"\ncallMethod\ntrace\n";
}

// Traces s.getStyle(name)[member].
std::string style_member(const char* name, const char* member) {
  return std::string("push \"") + name + "\", 1, \"s\"\ngetVariable\npush \"getStyle\"\ncallMethod\npush \"" +
         member + "\"\ngetMember\ntrace\n";
}

TEST(StyleSheet, ParsingReplacesStylesOnlyWhenAllOfTheTextReads) {
  const std::string src =
      kNewSheet + call("parseCSS", quoted("a { color: blue }  b,i{font-size:12px;text-align : left; }")) +
      style_member("a", "color") + style_member("b", "fontSize") + style_member("i", "textAlign") +
      // A rule replaces its selector's whole style; the others stay.
      call("parse", quoted("/* a comment */ a { font-style: italic }")) + style_member("a", "color") +
      style_member("a", "fontStyle") + style_member("b", "fontSize") +
      // Text that does not read changes nothing.
      call("parseCSS", quoted("a { color: green } c has no braces")) + call("parseCSS", quoted("b { color: red")) +
      call("parseCSS", quoted("b { color: red } /* open")) + call("parseCSS", quoted(", { x: y }")) +
      style_member("a", "fontStyle") + style_member("b", "color") + call("getStyle", quoted("none"));
  EXPECT_EQ(testing::run_script(src, 8).trace,
            "true\nblue \n12px\nleft\n"
            "true\nundefined\nitalic \n12px\n"
            "false\nfalse\nfalse\nfalse\nitalic \nundefined\nnull\n");
}

TEST(StyleSheet, StylesAreSetAndGivenAsCopies) {
  const std::string src =
      kNewSheet +
      "push \"o\", \"color\", \"#ff0000\", 1\ninitObject\ndefineLocal\n"
      "push \"o\"\ngetVariable\npush \"x\", 2, \"s\"\ngetVariable\npush \"setStyle\"\ncallMethod\npop\n"
      // Changing the object set, or the one given, leaves the sheet's own as it was.
      "push \"o\"\ngetVariable\npush \"color\", \"changed\"\nsetMember\n" +
      style_member("x", "color") +
      "push \"x\", 1, \"s\"\ngetVariable\npush \"getStyle\"\ncallMethod\npush \"color\", \"again\"\nsetMember\n" +
      style_member("x", "color") + call("getStyleNames", "0") +
      // No object removes the style.
      "push null, \"x\", 2, \"s\"\ngetVariable\npush \"setStyle\"\ncallMethod\npop\n" + call("getStyle", quoted("x")) +
      call("parseCSS", quoted("p { color: blue }")) + call("clear", "0") + call("getStyle", quoted("p"));
  EXPECT_EQ(testing::run_script(src, 8).trace, "#ff0000\n#ff0000\nx\nnull\ntrue\nundefined\nnull\n");
}

TEST(StyleSheet, TransformReadsWhatFlashReads) {
  struct Case {
    const char* property;
    const char* value;  // assembler operand
    const char* member;
    const char* expected;
  } cases[] = {
      {"color", "\"#faFAfa\"", "color", "16448250"},
      {"color", "\"#456\"", "color", "null"},
      {"color", "\" #faFAfa\"", "color", "null"},
      {"fontSize", "\"42px\"", "size", "42"},
      {"fontSize", "1.9", "size", "1"},
      {"fontSize", "0.5", "size", "null"},
      {"fontSize", "\"-10\"", "size", "null"},
      {"fontFamily", "\"  Font1  ,   sans-serif,, Font3 \"", "font", "Font1  ,_sans,Font3 "},
      {"fontFamily", "0", "font", "null"},
      {"fontWeight", "\"bold\"", "bold", "true"},
      {"fontWeight", "\"Bold\"", "bold", "null"},
      {"fontStyle", "\"normal\"", "italic", "false"},
      {"textDecoration", "\"underline\"", "underline", "true"},
      {"textAlign", "\"CenTeR\"", "align", "center"},
      {"textAlign", "\" center\"", "align", "null"},
      {"display", "\"inline\"", "display", "inline"},
      {"display", "\"Inline\"", "display", "block"},
      {"kerning", "true", "kerning", "false"},
      {"kerning", "\"true\"", "kerning", "true"},
      {"kerning", "\"10suffix\"", "kerning", "true"},
      {"leading", "\"x\"", "leading", "0"},
      {"leading", "-1.5", "leading", "-1"},
      {"leading", "0", "leading", "null"},
      {"letterSpacing", "true", "letterSpacing", "NaN"},
      {"marginLeft", "\"-10\"", "leftMargin", "0"},
      {"marginRight", "\"10 suffix\"", "rightMargin", "10"},
  };
  for (const Case& c : cases) {
    const std::string src = kNewSheet + "push \"" + c.property + "\", " + c.value +
                            ", 1\ninitObject\npush 1, \"s\"\ngetVariable\npush \"transform\"\ncallMethod\npush \"" +
                            c.member + "\"\ngetMember\ntrace\n";
    EXPECT_EQ(testing::run_script(src, 8).trace, std::string(c.expected) + "\n") << c.property << " " << c.value;
  }
  // Nothing to transform gives null; a value that is no object, a format with nothing set.
  const std::string src = kNewSheet + "push null, 1, \"s\"\ngetVariable\npush \"transform\"\ncallMethod\ntrace\n" +
                          "push 5, 1, \"s\"\ngetVariable\npush \"transform\"\ncallMethod\npush \"display\"\n"
                          "getMember\ntrace\n";
  EXPECT_EQ(testing::run_script(src, 8).trace, "null\nblock\n");
}

// Code leaving unit repeated 2^17 times (a megabyte or less) in r:2.
std::string repeated(const std::string& unit, const std::string& label) {
  return "push " + quoted(unit) + "\nstore r:2\npop\npush 0\nstore r:3\npop\n" + label +
         ":\npush r:2, r:2\nadd2\nstore r:2\npop\npush r:3, 1\nadd2\nstore r:3\npush 17\nless2\nif " + label +
         "\n";
}

TEST(StyleSheet, HostileTextStaysBounded) {
  // Many rules, open braces, an unending comment: each parse ends, with all or nothing.
  const std::string src = kNewSheet + repeated("a{b:c}", "rules") + call("parseCSS", "r:2") +
                          repeated("{", "braces") + call("parseCSS", "r:2") + repeated("/*", "comment") +
                          call("parseCSS", "r:2") + style_member("a", "b");
  EXPECT_EQ(testing::run_script(src, 8).trace, "true\nfalse\nfalse\nc\n");
}

}  // namespace
}  // namespace vantorel::player::avm1
