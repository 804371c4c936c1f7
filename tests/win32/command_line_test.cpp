// The saver's argument text from a whole Windows command line, as the system starts a .scr.

#include <gtest/gtest.h>

#include "platform/win32/command_line.h"

namespace vantorel::platform::win32 {
namespace {

struct Case {
  const char16_t* line;
  const char16_t* arguments;
};

TEST(ArgumentsOf, TheProgramsNameAndTheBlanksAfterItGo) {
  const Case cases[] = {
      // The Screen Saver settings start a saver by its quoted path.
      {u"\"C:\\Program Files\\Vantorel\\vantorel.scr\" /p 1234", u"/p 1234"},
      {u"\"C:\\Windows\\vantorel.scr\" /S", u"/S"},
      // Windows itself starts the chosen saver by its short name.
      {u"C:\\WINDOWS\\VANTOR~1.SCR /s", u"/s"},
      // A blank inside the quotes is part of the name; the arguments may follow the quote at once.
      {u"\"C:\\a b\\v.scr\"/c:4242", u"/c:4242"},
      // Tabs separate too; what follows the first argument character is kept as it is.
      {u"v.scr\t /S  \t", u"/S  \t"},
      {u"v.scr /P  12 34 ", u"/P  12 34 "},
      // No arguments at all.
      {u"v.scr", u""},
      {u"\"C:\\v.scr\"", u""},
      {u"v.scr    ", u""},
      // A name whose quote never closes takes the whole line.
      {u"\"C:\\v.scr /S", u""},
      {u"", u""},
  };
  for (const Case& c : cases) EXPECT_EQ(ArgumentsOf(c.line), c.arguments) << "case " << (&c - cases);
}

}  // namespace
}  // namespace vantorel::platform::win32
