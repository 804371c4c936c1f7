/*
 * Drives the file and colour dialogs of mCommonDialog against a fake platform, then checks the
 * fake's own text conversion and 32-bit memory. A dialog test queues a scripted answer when it
 * needs one, makes the call, and compares the record the dialog received, the values handed back
 * through the in-out parameters, or the log of platform calls. Scripts and the code page setting
 * must be in place before the call that uses them. Without a script the record is still captured,
 * so the tests of the record alone queue nothing.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "dialogs/mCommonDialog.h"
#include "platform/fake/fake_platform.h"

namespace vantorel::testing {
namespace {

using ::testing::ElementsAre;
using dialogs::NthListItem;
using platform::T;
using platform::Text;
using platform::fake::ColorDialogScript;
using platform::fake::FakePlatform;
using platform::fake::FileDialogScript;
using namespace platform;  // the record's flag names

// The length is passed because a text built from a bare pointer would end at its first NUL. It
// counts embedded NULs but not the literal's own terminator: A, NUL, a is 3.
Text Nul(const char16_t* s, size_t n) { return Text(s, n); }

// One call of ShowOpenDialog with its parameters as variables, the defaults those of the movie
// choice.
struct OpenCall {
  // ShowOpenDialog writes its results back into FileName, FileTitle, ReadOnly, Filter, FilterIndex
  // and Flags, so an object that has been run no longer holds its defaults and each call needs a
  // fresh one.
  Text FileName;
  Text FileTitle;
  bool FileMustExist = true;
  bool MultiSelect = false;
  bool ReadOnly = false;
  bool HideReadOnly = false;
  Text Filter = T("Macromedia SWF|*.swf");
  int32_t FilterIndex = 1;
  Text InitialDir;
  Text DialogTitle = T("Choose a SWF");
  Text DefaultExt;
  int32_t OwnerWindow = -1;
  int32_t Flags = 0;

  bool Run(dialogs::mCommonDialog& module) {
    return module.ShowOpenDialog(FileName, FileTitle, FileMustExist, MultiSelect, ReadOnly, HideReadOnly, Filter,
                                 FilterIndex, InitialDir, DialogTitle, DefaultExt, OwnerWindow, Flags);
  }
};

// The module is built from the fake's platform, so fake must stay declared before it: members are
// constructed in declaration order.
struct Dialogs {
  FakePlatform fake;
  dialogs::mCommonDialog module{fake.platform()};

  const platform::fake::SeenOpenFileName& Seen() { return fake.open_file_names.back(); }
};

// The word is the caller's flags with the bits of 0x60 removed and one bit added for each true
// boolean: 0x1000 must exist, 0x200 multiple, 0x1 read only, 0x4 hide. All four give 0x1205; -1 is
// 0xFFFFFFFF and becomes 0xFFFFFF9F.
TEST(OpenDialogRecord, FlagWord) {
  struct Case {
    int32_t flags;
    bool must_exist, multi, read_only, hide;
    uint32_t expected;
  };
  const Case cases[] = {
      {0x60, false, false, false, false, 0},  // no hook or template of the caller's
      {0x1000, false, false, false, false, 0x1000},  // a false boolean clears nothing
      {0, true, false, false, false, 0x1000},
      {0, false, true, false, false, 0x200},
      {0, false, false, true, false, 0x1},
      {0, false, false, false, true, 0x4},
      {0, true, true, true, true, 0x1205},
      {0x80800, false, false, false, false, 0x80800},  // other bits pass unchanged
      {-1, false, false, false, false, 0xFFFFFF9F},
  };
  for (const Case& c : cases) {
    Dialogs d;
    OpenCall call;
    call.Flags = c.flags;
    // OpenCall starts with this one true, so the false cases must set it too or 0x1000 would turn
    // up in their words.
    call.FileMustExist = c.must_exist;
    call.MultiSelect = c.multi;
    call.ReadOnly = c.read_only;
    call.HideReadOnly = c.hide;
    call.Run(d.module);
    EXPECT_EQ(d.Seen().record.Flags, c.expected) << std::hex << c.flags;
  }
}

// Each bar or colon becomes one NUL, two more NULs close the list, and the conversion to 8 bits
// adds its own zero. The 2 characters of "||" therefore give 2 + 2 + 1 = 5 bytes, and an empty
// filter still gives 3.
TEST(OpenDialogRecord, FilterListSeparatesAtBarsAndColonsAndEndsInTwoNuls) {
  struct Case {
    const char* filter;
    std::string bytes;  // the block as the dialog sees it, its own zero byte included
  };
  const Case cases[] = {
      {"Macromedia SWF|*.swf", std::string("Macromedia SWF\0*.swf\0\0\0", 23)},
      {"", std::string("\0\0\0", 3)},
      {"Movies: all|*.swf|Text|*.txt", std::string("Movies\0 all\0*.swf\0Text\0*.txt\0\0\0", 31)},
      {"||", std::string("\0\0\0\0\0", 5)},
  };
  for (const Case& c : cases) {
    Dialogs d;
    OpenCall call;
    call.Filter = T(c.filter);
    call.Run(d.module);
    EXPECT_EQ(d.Seen().filter, c.bytes) << c.filter;
  }
}

TEST(OpenDialogRecord, MembersAsTheDialogReceivesThem) {
  Dialogs d;
  OpenCall call;
  call.FileName = T("start.swf");
  call.FilterIndex = 2;
  call.OwnerWindow = 0x4321;
  call.InitialDir = T("/movies");
  call.DefaultExt = T("swf");
  call.Run(d.module);
  const auto& seen = d.Seen();
  EXPECT_EQ(seen.record.lStructSize, 76u);
  EXPECT_EQ(seen.record.hwndOwner, 0x4321);
  EXPECT_EQ(seen.record.hInstance, 0u);
  EXPECT_FALSE(seen.record.lpstrCustomFilter);
  EXPECT_EQ(seen.record.nMaxCustFilter, 0u);
  EXPECT_EQ(seen.record.nFilterIndex, 2u);
  EXPECT_EQ(seen.record.nMaxFile, 260u);
  EXPECT_EQ(seen.record.nMaxFileTitle, 260u);
  EXPECT_EQ(seen.record.nFileOffset, 0u);
  EXPECT_EQ(seen.record.lCustData, 0);
  EXPECT_FALSE(seen.record.lpfnHook);
  EXPECT_FALSE(seen.record.lpTemplateName);
  EXPECT_EQ(seen.initial_dir, "/movies");
  EXPECT_EQ(seen.title, "Choose a SWF");
  EXPECT_EQ(seen.default_ext, "swf");
  // The file buffers: the text, NULs up to 260 characters, and the 8-bit form's own zero.
  EXPECT_EQ(seen.file, "start.swf" + std::string(251 + 1, '\0'));
  EXPECT_EQ(seen.file_title, std::string(260 + 1, '\0'));

  // No owner and empty texts: a zero handle and null members.
  for (int32_t owner : {-1, 0}) {
    Dialogs e;
    OpenCall empty;
    empty.OwnerWindow = owner;
    // OpenCall fills the title by default, so it must be emptied to get a null member; InitialDir
    // and DefaultExt start empty.
    empty.DialogTitle.clear();
    empty.Run(e.module);
    EXPECT_EQ(e.Seen().record.hwndOwner, 0);
    EXPECT_FALSE(e.Seen().record.lpstrInitialDir);
    EXPECT_FALSE(e.Seen().record.lpstrTitle);
    EXPECT_FALSE(e.Seen().record.lpstrDefExt);
    EXPECT_TRUE(e.Seen().record.lpstrFilter);
  }
}

// A name of 260 characters and a filter of 32766 pass. A name or title of 261 throws
// invalid_argument and a filter of 32767 throws overflow_error, in both cases with the in-out
// parameters left as they were.
TEST(OpenDialogRecord, LimitsAreCheckedBeforeAnyDialog) {
  const Text at_limit(260, u'x');
  const Text over(261, u'x');
  {
    Dialogs d;
    OpenCall call;
    call.FileName = at_limit;
    call.Filter = Text(dialogs::kMaxFilterLength, u'a');
    call.Run(d.module);
    EXPECT_EQ(d.Seen().file, std::string(260, 'x') + '\0');  // no NUL of the buffer's own
    EXPECT_EQ(d.Seen().filter.size(), 32766u + 3);
  }
  struct Case {
    Text file_name, file_title, filter;
    bool overflow;          // else an invalid argument
    const char* mentions;   // the parameter the error names
  };
  // The rows with several long texts fix the order of the checks: the filter first, then FileName,
  // then FileTitle.
  const Case cases[] = {
      {over, T(""), T("a|b"), false, "FileName"},
      {T(""), over, T("a|b"), false, "FileTitle"},
      {over, over, T("a|b"), false, "FileName"},
      {T(""), T(""), Text(32767, u'a'), true, "Filter"},
      {over, over, Text(32767, u'a'), true, "Filter"},
  };
  for (const Case& c : cases) {
    Dialogs d;
    OpenCall call;
    call.FileName = c.file_name;
    call.FileTitle = c.file_title;
    call.Filter = c.filter;
    call.ReadOnly = true;
    try {
      call.Run(d.module);
      ADD_FAILURE() << "accepted " << c.mentions;
    } catch (const std::overflow_error& e) {
      EXPECT_TRUE(c.overflow) << e.what();
      EXPECT_THAT(e.what(), ::testing::HasSubstr(c.mentions));
    } catch (const std::invalid_argument& e) {
      EXPECT_FALSE(c.overflow) << e.what();
      EXPECT_THAT(e.what(), ::testing::HasSubstr(c.mentions));
    }
    EXPECT_TRUE(d.fake.calls.empty()) << c.mentions;
    EXPECT_EQ(call.FileName, c.file_name);
    EXPECT_EQ(call.FileTitle, c.file_title);
    EXPECT_EQ(call.Filter, c.filter);
    EXPECT_EQ(call.FilterIndex, 1);
    EXPECT_TRUE(call.ReadOnly);
  }
}

// After a choice Filter no longer holds the list but the item at the dialog's index, a description
// and a pattern joined by a NUL. The list here has one pair, so index 2 lands on the closing NUL,
// and indexes 0 and 3 find nothing.
TEST(OpenDialogResult, AChosenFileComesBackThroughEveryInOutParameter) {
  struct Case {
    uint32_t filter_index;
    Text filter;  // the chosen filter item
  };
  const Case cases[] = {
      {1, Nul(u"Macromedia SWF\0*.swf", 20)},
      {2, Nul(u"\0", 1)},  // the list's closing NUL read as an item
      {3, T("")},
      {0, T("")},
  };
  for (const Case& c : cases) {
    Dialogs d;
    d.fake.file_dialogs.push_back({1, T("/movies/sea.swf"), T("sea.swf"), OFN_FILEMUSTEXIST | 0x80000, c.filter_index});
    OpenCall call;
    // Longer than the answer, so a remainder of it behind the answer's NUL would show if the whole
    // buffer were taken.
    call.FileName = T("an/initial/name/longer/than/the/answer.swf");
    EXPECT_TRUE(call.Run(d.module));
    EXPECT_EQ(call.FileName, T("/movies/sea.swf"));
    EXPECT_EQ(call.FileTitle, T("sea.swf"));
    EXPECT_EQ(call.Flags, 0x81000);
    EXPECT_EQ(call.FilterIndex, static_cast<int32_t>(c.filter_index));
    EXPECT_EQ(call.Filter, c.filter) << c.filter_index;
    EXPECT_FALSE(call.ReadOnly);
  }
}

// The value on return is the entry value or the returned OFN_READONLY bit, so a caller that passes
// true gets true back even when the dialog cleared the bit.
TEST(OpenDialogResult, ReadOnlyIsOnlyEverSetTrue) {
  struct Case {
    bool on_entry;
    uint32_t returned_flags;
    bool expected;
  };
  for (const Case& c : {Case{true, 0, true}, Case{false, OFN_READONLY, true}, Case{false, 0, false},
                        Case{true, OFN_READONLY, true}}) {
    Dialogs d;
    d.fake.file_dialogs.push_back({1, T("/a.swf"), T("a.swf"), c.returned_flags, 1});
    OpenCall call;
    call.ReadOnly = c.on_entry;
    call.Run(d.module);
    EXPECT_EQ(call.ReadOnly, c.expected) << c.on_entry << " " << c.returned_flags;
  }
}

// Only a result of 1 counts as a choice. On any other the caller's initial names, flags and filter
// are overwritten, so it must test the returned bool before using them; ReadOnly keeps its value.
TEST(OpenDialogResult, CancelOrAnyResultButOneGivesTheFixedOutputs) {
  for (int32_t result : {0, 2, -1}) {
    Dialogs d;
    // Whatever the dialog wrote is ignored.
    d.fake.file_dialogs.push_back({result, T("/movies/sea.swf"), T("sea.swf"), OFN_READONLY, 1});
    OpenCall call;
    call.FileName = T("keep.swf");
    call.FileTitle = T("keep");
    call.ReadOnly = true;
    call.Flags = 0x1000;
    EXPECT_FALSE(call.Run(d.module)) << result;
    EXPECT_EQ(call.FileName, T(""));
    EXPECT_EQ(call.FileTitle, T(""));
    EXPECT_EQ(call.Flags, 0);
    EXPECT_EQ(call.FilterIndex, -1);
    EXPECT_EQ(call.Filter, T(""));
    EXPECT_TRUE(call.ReadOnly);
  }
}

TEST(OpenDialogResult, ThePathIsCutAtItsFirstNulAsLstrlenAMeasuresIt) {
  Dialogs d;
  // A multiple selection as the older dialog writes it: FileName keeps the part before the NUL.
  d.fake.file_dialogs.push_back({1, Nul(u"/movies\0a.swf\0b.swf\0", 20), T("a.swf"), 0x200, 1});
  OpenCall call;
  call.MultiSelect = true;
  call.Run(d.module);
  EXPECT_EQ(call.FileName, T("/movies"));
  EXPECT_THAT(d.fake.calls, ElementsAre("GetOpenFileNameA", "lstrlenA", "lstrlenA"));
}

TEST(OpenDialogResult, AnyFileNameSurvivesAUtf8CodePage) {
  Dialogs d;
  d.fake.utf8_code_page = true;
  // Two characters outside the first plane (surrogate pairs), Cyrillic, Latin-1 and a CJK one.
  const Text path = u"/home/zo\u00eb/\u0444\u0438\u043b\u044c\u043c/\U0001F600\u6620\u753b\U0001D11E.swf";
  const Text title = u"\U0001F600\u6620\u753b\U0001D11E.swf";
  d.fake.file_dialogs.push_back({1, path, title, 0, 1});
  OpenCall call;
  call.FileName = u"d\u00e9part.swf";
  EXPECT_TRUE(call.Run(d.module));
  EXPECT_EQ(call.FileName, path);
  EXPECT_EQ(call.FileTitle, title);
  EXPECT_EQ(d.Seen().file.substr(0, 11), "d\xc3\xa9part.swf");
  // 260 characters that take two bytes each still make a whole buffer.
  Dialogs wide;
  wide.fake.utf8_code_page = true;
  OpenCall long_name;
  long_name.FileName = Text(260, u'\u00e9');
  long_name.Run(wide.module);
  // 260 characters of two bytes plus the closing zero; nMaxFile still counts the 260 characters.
  EXPECT_EQ(wide.Seen().file.size(), 521u);
  EXPECT_EQ(wide.Seen().record.nMaxFile, 260u);
}

// An item is a pair of texts with one NUL between them, counted from 1. A list without a
// separator, an index below 1 and an index past the end all give an empty text.
TEST(NthListItemTest, ScanOfTheFilterList) {
  struct Case {
    Text list;
    int32_t index;
    Text expected;
  };
  // Counting from 0, the pairs start at positions 0 and 4, and the closing NUL sits at 8, where
  // item 3 would start. Only that NUL is left for item 3, and nothing for item 4.
  const Text two = Nul(u"A\0a\0B\0b\0\0", 9);
  const Case cases[] = {
      {two, 1, Nul(u"A\0a", 3)},
      {two, 2, Nul(u"B\0b", 3)},
      {two, 3, Nul(u"\0", 1)},
      {two, 4, T("")},
      {two, 0, T("")},
      {two, -1, T("")},
      {two, INT32_MIN, T("")},
      {T(""), 1, T("")},
      {T("no separator"), 1, T("")},
      // Without the closing pair, the last item runs to the end of the list.
      {Nul(u"A\0a", 3), 1, Nul(u"A\0a", 3)},
      {Nul(u"A\0a", 3), 2, T("")},
      {Nul(u"\0", 1), 1, Nul(u"\0", 1)},
  };
  for (const Case& c : cases) EXPECT_EQ(NthListItem(c.list, c.index), c.expected) << c.index;
}

// Bit 0x1 is set in every case, so that the dialog opens on the colour passed in. The first
// boolean picks 0x100 or else 0x80, full adds 0x2 and prevent adds 0x4: all three true give 0x107.
TEST(ColorDialogRecord, FlagsOwnerAndInitialColour) {
  struct Case {
    bool any, full, prevent;
    uint32_t flags;
  };
  const Case cases[] = {
      {true, false, false, 0x101},
      {false, false, false, 0x81},
      {true, true, true, 0x107},
      {false, true, false, 0x83},
      {false, false, true, 0x85},
  };
  for (const Case& c : cases) {
    Dialogs d;
    int32_t colour = 0x123456;
    d.module.ShowColorDialog(colour, c.any, c.full, c.prevent, -1);
    const auto& seen = d.fake.choose_colors.back();
    EXPECT_EQ(seen.record.Flags, c.flags);
    EXPECT_EQ(seen.record.lStructSize, 36u);
    EXPECT_EQ(seen.record.rgbResult, 0x123456u);
    EXPECT_EQ(seen.record.hwndOwner, 0);
    EXPECT_EQ(seen.record.hInstance, 0u);
    EXPECT_FALSE(seen.record.lpfnHook);
    EXPECT_FALSE(seen.record.lpTemplateName);
  }
  for (auto [owner, expected] : {std::pair{-1, 0}, std::pair{0, 0}, std::pair{77, 77}}) {
    Dialogs d;
    int32_t colour = 0;
    d.module.ShowColorDialog(colour, true, false, false, owner);
    EXPECT_EQ(d.fake.choose_colors.back().record.hwndOwner, expected);
  }
}

TEST(ColorDialogResult, OnlyAResultOfOneGivesTheColour) {
  struct Case {
    int32_t result;
    int32_t colour_in;
    bool chosen;
    int32_t colour_out;
  };
  const Case cases[] = {
      {1, 0, true, 0x0000FF}, {0, 0, false, -1}, {0, 0x00FF00, false, -1}, {2, 0, false, -1},
  };
  for (const Case& c : cases) {
    Dialogs d;
    // Each script offers red, so an outcome of -1 shows that the result decides and not what the
    // dialog wrote. The colour passed in is lost as well: 0x00FF00 also comes back as -1.
    d.fake.color_dialogs.push_back({c.result, 0x0000FF, std::nullopt});
    int32_t colour = c.colour_in;
    EXPECT_EQ(d.module.ShowColorDialog(colour, true, false, false, -1), c.chosen) << c.result;
    EXPECT_EQ(colour, c.colour_out) << c.result;
  }
}

// The sixteen custom colours live in the module. The first call fills them from GetSysColor, and
// later calls reuse whatever the dialog left there, even when the user cancelled it.
TEST(ColorDialogCustomColours, ReadFromTheSystemOnceThenKeptAsTheDialogLeftThem) {
  Dialogs d;
  std::array<uint32_t, 16> defined{};
  for (size_t i = 0; i < defined.size(); ++i) defined[i] = 0x010101 * static_cast<uint32_t>(i);
  d.fake.color_dialogs.push_back({0, std::nullopt, defined});  // the user defines colours, then cancels
  int32_t colour = 0;
  d.module.ShowColorDialog(colour, true, false, false, -1);
  std::vector<std::string> first;
  for (int i = 0; i < 16; ++i) first.push_back("GetSysColor(" + std::to_string(i) + ")");
  first.push_back("ChooseColorA");
  EXPECT_EQ(d.fake.calls, first);
  EXPECT_EQ(d.fake.choose_colors[0].custom, kDefaultSysColors);
  EXPECT_EQ(kDefaultSysColors[COLOR_SCROLLBAR], 0xC8C8C8u);
  EXPECT_EQ(kDefaultSysColors[COLOR_BTNFACE], 0xF0F0F0u);

  d.fake.calls.clear();
  d.module.ShowColorDialog(colour, true, false, false, -1);
  EXPECT_THAT(d.fake.calls, ElementsAre("ChooseColorA"));
  EXPECT_EQ(d.fake.choose_colors[1].custom, defined);
  EXPECT_EQ(d.module.CustomColors, defined);
}

// A surrogate pair such as D83D DE00 must become one four-byte sequence, not two of three bytes. A
// half without its partner becomes the replacement character U+FFFD, bytes EF BF BD.
TEST(FakeCodePage, Utf8TakesASurrogatePairAsOneCharacter) {
  struct Case {
    Text text;
    std::string bytes;
  };
  const Case cases[] = {
      {u"\U0001F600", "\xF0\x9F\x98\x80"},
      {u"a\u00e9\u6620", "a\xC3\xA9\xE6\x98\xA0"},
      {Nul(u"\0", 1), std::string(1, '\0')},
      {Text(1, char16_t(0xD83D)), "\xEF\xBF\xBD"},  // a lone half
      {Text{char16_t(0xDE00), u'x'}, "\xEF\xBF\xBDx"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::fake::Utf8(c.text), c.bytes);
    // Replacement is one-way: the lone half cannot be recovered from U+FFFD, so those rows skip
    // the return trip.
    if (c.bytes.find("\xEF\xBF\xBD") == std::string::npos) {
      EXPECT_EQ(platform::fake::FromUtf8(c.bytes), c.text);
    }
  }
}

TEST(Memory32Test, BlocksResolveOnlyWithinThemselves) {
  Memory32 memory;
  const Ptr32 a = memory.Put("abc");
  uint32_t table[4] = {0x01010101, 0x02020202, 0x03030303, 0x04040404};
  // The block refers to the table itself and not to a copy, as the pointer comparison below shows,
  // so the table must outlive its use through memory.
  const Ptr32 b = memory.Lend(table, sizeof(table));
  ASSERT_TRUE(a);
  EXPECT_EQ(memory.At(a).size(), 4u);
  EXPECT_EQ(memory.String(a), "abc");
  EXPECT_EQ(memory.At(Ptr32{a.address + 1}).size(), 3u);
  // The address just past the first block may be unused or may be the start of the second. Either
  // is accepted, as long as it does not resolve to more of the first.
  EXPECT_TRUE(memory.At(Ptr32{a.address + 4}).empty() || memory.At(Ptr32{a.address + 4}).data() == memory.At(b).data());
  EXPECT_EQ(static_cast<void*>(memory.At(b).data()), static_cast<void*>(table));
  EXPECT_EQ(memory.At(b).size(), sizeof(table));
  EXPECT_TRUE(memory.At(Ptr32{}).empty());
  EXPECT_EQ(memory.String(Ptr32{}), std::nullopt);
  // A block without a zero byte is no text.
  EXPECT_EQ(memory.String(b), std::nullopt);
}

}  // namespace
}  // namespace vantorel::testing
