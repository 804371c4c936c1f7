// Formatted text: runs kept through edits, HTML read into runs and written back.
#include <gtest/gtest.h>

#include <string>

#include "player/base/utf8.h"
#include "player/text/html_format.h"
#include "player/text/rich_text.h"

namespace vantorel::player::text {
namespace {

std::vector<uint32_t> cps(std::string_view s) { return utf8_code_points(s); }

CharFormat base() {
  CharFormat f;
  f.font = "Sans";
  f.size = 10;
  return f;
}

std::string shown(const RichText& t) {
  std::string s = t.utf8();
  for (char& c : s)
    if (c == '\r') c = '|';
  return s;
}

TEST(RichText, EditsKeepTheRunsAroundThem) {
  CharFormat red = base(), blue = base();
  red.color = 0xff0000;
  blue.color = 0x0000ff;
  RichText t = RichText::plain("abcdef", red);
  t.change(2, 4, [&](CharFormat& f) { f.color = blue.color; });
  ASSERT_EQ(t.runs().size(), 3u);
  t.replace(3, 5, cps("XYZ"), base());
  EXPECT_EQ(t.utf8(), "abcXYZf");
  ASSERT_EQ(t.runs().size(), 4u);
  EXPECT_EQ(t.format_at(2).color, 0x0000ffu);
  EXPECT_EQ(t.format_at(3).color, 0u);
  EXPECT_EQ(t.format_at(6).color, 0xff0000u);
  // Changing a run back to its neighbours' format joins them.
  t.change(0, 7, [&](CharFormat& f) { f.color = 0; });
  EXPECT_EQ(t.runs().size(), 1u);
  // Ranges past the end are cut to it.
  t.replace(5, 99, {}, base());
  EXPECT_EQ(t.utf8(), "abcXY");
  t.replace(99, 99, cps("!"), base());
  EXPECT_EQ(t.utf8(), "abcXY!");
}

TEST(RichText, ParagraphsEndAtTheirBreak) {
  RichText t = RichText::plain("ab\ncd\r\n", base());
  EXPECT_EQ(shown(t), "ab|cd||");
  EXPECT_EQ(t.paragraph_at(0), (std::pair<size_t, size_t>{0, 3}));
  EXPECT_EQ(t.paragraph_at(2), (std::pair<size_t, size_t>{0, 3}));
  EXPECT_EQ(t.paragraph_at(4), (std::pair<size_t, size_t>{3, 6}));
  EXPECT_EQ(t.paragraph_at(7), (std::pair<size_t, size_t>{7, 7}));
}

TEST(RichText, TextPastTheLimitIsCutOff) {
  RichText t;
  std::vector<uint32_t> big(RichText::kMaxChars - 1, 'a');
  t.append(big, base());
  t.append(cps("xyz"), base());
  EXPECT_EQ(t.size(), RichText::kMaxChars);
  t.replace(0, 0, cps("123"), base());
  EXPECT_EQ(t.size(), RichText::kMaxChars);
}

struct HtmlCase {
  const char* html;
  bool multiline;
  const char* text;     // "|" for each paragraph's end
  const char* written;  // with P for <P ALIGN="LEFT"><FONT FACE="Sans" SIZE="10" COLOR="#000000"
                        // LETTERSPACING="0" KERNING="0"> and /P for </FONT></P>
};

std::string expand(std::string s) {
  const std::string open = "<P ALIGN=\"LEFT\"><FONT FACE=\"Sans\" SIZE=\"10\" COLOR=\"#000000\" LETTERSPACING=\"0\" KERNING=\"0\">";
  for (size_t at; (at = s.find("{P}")) != std::string::npos;) s.replace(at, 3, open);
  for (size_t at; (at = s.find("{/P}")) != std::string::npos;) s.replace(at, 4, "</FONT></P>");
  return s;
}

TEST(HtmlText, ReadAndWrittenAsFlashDoes) {
  const HtmlCase cases[] = {
      {"plain", true, "plain", "{P}plain{/P}"},
      {"a &lt;b&gt; &amp; &#65;&#x42;", true, "a <b> & AB", "{P}a &lt;b&gt; &amp; AB{/P}"},
      // Breaks in the HTML's text are paragraph ends, whatever the field.
      {"one\ntwo", false, "one|two", "{P}one{/P}{P}two{/P}"},
      // <br> and </p> end paragraphs in a multiline field only; an empty last one is not written.
      {"<p>one</p><p>two</p>", true, "one|two|", "{P}one{/P}{P}two{/P}"},
      {"<p>one</p><p>two</p>", false, "onetwo", "{P}onetwo{/P}"},
      {"a<br>b", true, "a|b", "{P}a{/P}{P}b{/P}"},
      {"a<br>b", false, "ab", "{P}ab{/P}"},
      // Bold, italic and underline are written in that order inside a link, whatever the
      // order of the tags.
      {"<u><a href=\"x\" target=\"t\"><i><b>w</b></i></a></u>", true, "w",
       "{P}<A HREF=\"x\" TARGET=\"t\"><B><I><U>w</U></I></B></A>{/P}"},
      // A closing tag for anything but the innermost element is passed over.
      {"<b>a<i>b</b>c</i>d", true, "abcd", "{P}<B>a</B><B><I>bc</I></B><B>d</B>{/P}"},
      // A font opens inside the last; going back to an outer one closes those inside it.
      {"x<font color=\"#ff0000\">r<font size=\"20\">s</font>r</font>x", true, "xrsrx",
       "{P}x<FONT COLOR=\"#FF0000\">r<FONT SIZE=\"20\">s</FONT>r</FONT>x{/P}"},
      {"<font color=\"#ff0000\">r</font><font size=\"20\">s</font>", true, "rs",
       "<P ALIGN=\"LEFT\"><FONT FACE=\"Sans\" SIZE=\"10\" COLOR=\"#FF0000\" LETTERSPACING=\"0\" KERNING=\"0\">r"
       "<FONT SIZE=\"20\" COLOR=\"#000000\">s</FONT></FONT></P>"},
      // Sizes: whole numbers, relative with a sign, from 1 to 127.
      {"<font size=\"+2\">a<font size=\"-20\">b</font></font><font size=\"900\">c</font><font size=\"x\">d</font>",
       true, "abcd",
       "<P ALIGN=\"LEFT\"><FONT FACE=\"Sans\" SIZE=\"12\" COLOR=\"#000000\" LETTERSPACING=\"0\" KERNING=\"0\">a"
       "<FONT SIZE=\"1\">b<FONT SIZE=\"127\">c<FONT SIZE=\"10\">d</FONT></FONT></FONT></FONT></P>"},
      // A paragraph takes the paragraph format of its first character; a list item is one.
      {"<p align=\"right\">r</p><textformat leftmargin=\"3\" leading=\"2\">m</textformat>", false, "rm",
       "<P ALIGN=\"RIGHT\"><FONT FACE=\"Sans\" SIZE=\"10\" COLOR=\"#000000\" LETTERSPACING=\"0\" KERNING=\"0\">rm{/P}"},
      {"a<li>b</li>", true, "a|b|",
       "{P}a{/P}<LI><FONT FACE=\"Sans\" SIZE=\"10\" COLOR=\"#000000\" LETTERSPACING=\"0\" KERNING=\"0\">b</FONT></LI>"},
      {"<textformat leftmargin=\"3\" leading=\"2\">m</textformat>", true, "m",
       "<TEXTFORMAT LEFTMARGIN=\"3\" LEADING=\"2\">{P}m{/P}</TEXTFORMAT>"},
      // A paragraph's end in another format shows as a font of no text.
      {"<font color=\"#ff0000\">r</font>\n", true, "r|",
       "<P ALIGN=\"LEFT\"><FONT FACE=\"Sans\" SIZE=\"10\" COLOR=\"#FF0000\" LETTERSPACING=\"0\" KERNING=\"0\">r"
       "<FONT COLOR=\"#000000\"></FONT></FONT></P>"},
      // An unquoted value ends the reading; unknown tags show nothing.
      {"<blink>a</blink><font size=3>b", true, "a", "{P}a{/P}"},
      {"", true, "", ""},
  };
  for (const HtmlCase& c : cases) {
    HtmlReading how;
    how.multiline = c.multiline;
    const RichText t = parse_html(c.html, base(), how);
    EXPECT_EQ(shown(t), c.text) << c.html;
    EXPECT_EQ(write_html(t), expand(c.written)) << c.html;
  }
}

TEST(HtmlText, CondensedWhiteSpace) {
  HtmlReading how;
  how.condense_white = true;
  EXPECT_EQ(shown(parse_html("\n  a \t\n b  <p> c </p>  ", base(), how)), "a b c |");
  how.multiline = false;
  EXPECT_EQ(shown(parse_html("\n  a \t\n b  <p> c </p>  ", base(), how)), "a b c ");
}

// What earlier players read differently: before Flash 8 white space alone between tags is no
// text, condensing counts within the text between two tags, and kerning is no attribute;
// before Flash 7 every field takes the HTML's paragraph breaks.
TEST(HtmlText, EarlierPlayers) {
  struct Case {
    int version;
    bool multiline, condense;
    const char* html;
    const char* text;
  } cases[] = {
      {8, false, false, "<b>a</b> \n<b>b</b>", "a |b"},
      {7, false, false, "<b>a</b> \n<b>b</b>", "ab"},
      {7, false, false, " a ", " a "},
      {8, false, true, " a <b> b</b>", "a b"},
      {7, false, true, " a <b> b</b>", " a  b"},
      {7, false, false, "<p>a</p><p>b</p>", "ab"},
      {6, false, false, "<p>a</p><p>b</p>", "a|b|"},
  };
  for (const Case& c : cases) {
    HtmlReading how;
    how.version = c.version;
    how.multiline = c.multiline;
    how.condense_white = c.condense;
    EXPECT_EQ(shown(parse_html(c.html, base(), how)), c.text) << c.html << " in SWF " << c.version;
  }
  HtmlReading seven;
  seven.version = 7;
  EXPECT_FALSE(parse_html("<font kerning=\"1\">k</font>", base(), seven).format_at(0).kerning);
  EXPECT_TRUE(parse_html("<font kerning=\"1\">k</font>", base(), {}).format_at(0).kerning);
}

// A style sheet formats elements by their tag's name, then by their class, over what their
// own attributes say.
TEST(HtmlText, StyleSheetsFormatElements) {
  HtmlReading how;
  how.style = [](const std::string& selector, CharFormat& f) {
    if (selector == "p") f.size = 20;
    if (selector == ".red") f.color = 0xff0000;
  };
  const RichText t = parse_html("<p>a<span class=\"red\">b</span><font size=\"9\" color=\"#00ff00\">c</font></p>",
                                base(), how);
  EXPECT_EQ(t.utf8(), "abc\r");
  EXPECT_EQ(t.format_at(0).size, 20);
  EXPECT_EQ(t.format_at(1).color, 0xff0000u);
  EXPECT_EQ(t.format_at(2).size, 9);
  EXPECT_EQ(t.format_at(2).color, 0x00ff00u);
}

TEST(HtmlText, DeepNestingStaysBounded) {
  std::string html;
  for (int i = 0; i < 5000; ++i) html += "<font size=\"+1\"><b>";
  html += "x";
  const RichText t = parse_html(html, base(), {});
  EXPECT_EQ(t.utf8(), "x");
  EXPECT_EQ(t.format_at(0).size, 127);
}

}  // namespace
}  // namespace vantorel::player::text
