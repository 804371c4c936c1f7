/*
 * Checks the conversions between stored texts and typed settings, and the reading and writing of
 * the store behind them. The conversions are plain functions run over tables, where nullopt means
 * that the text does not convert and the caller has to choose a fallback. The store tests use a
 * bare FakePlatform, without running Main, and look directly into its map, which is keyed by
 * application, section and key.
 */
#include <gtest/gtest.h>

#include "platform/fake/fake_platform.h"
#include "settings/settings.h"

namespace vantorel::testing {
namespace {

using platform::T;
using namespace settings;

struct ColorCase {
  const char* text;
  std::optional<int32_t> expected;
};

// The whole text must be a decimal number within int32_t, so "12x" fails and 2147483648, one above
// the maximum, gives nullopt instead of wrapping. Spaces around the number are dropped, but a tab
// is not.
TEST(SettingsConversions, TextToColor) {
  const ColorCase cases[] = {
      {"0", 0},
      {"255", 255},
      {"16777215", 0xFFFFFF},
      {"-1", -1},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {" 42 ", 42},
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"", std::nullopt},
      {"red", std::nullopt},
      {"12x", std::nullopt},
      {"-", std::nullopt},
      {"\t5", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(TextToColor(T(c.text)), c.expected) << '"' << c.text << '"';
}

struct BoolCase {
  const char* text;
  std::optional<bool> expected;
};

// Accepts the two words in any of the letter cases listed, or a whole number, where anything but
// zero is true: "7" and "-1" both give true. "Falsey" and "1.5" show that a matching start is not
// enough.
TEST(SettingsConversions, TextToBool) {
  const BoolCase cases[] = {
      {"0", false},    {"1", true},      {"False", false}, {"True", true},       {"false", false},
      {"TRUE", true},  {"-1", true},     {"7", true},      {" 1 ", true},        {"", std::nullopt},
      {"yes", std::nullopt}, {"Falsey", std::nullopt},     {"1.5", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(TextToBool(T(c.text)), c.expected) << '"' << c.text << '"';
}

TEST(SettingsConversions, NumbersToText) {
  EXPECT_EQ(ColorToText(0), T("0"));
  EXPECT_EQ(ColorToText(255), T("255"));
  EXPECT_EQ(ColorToText(-1), T("-1"));
  EXPECT_EQ(ColorToText(INT32_MIN), T("-2147483648"));
  EXPECT_EQ(CheckStateToText(0), T("0"));
  EXPECT_EQ(CheckStateToText(1), T("1"));
}

TEST(SettingsStore, ReadsUnderTheApplicationAndFallsBackToDefaults) {
  platform::fake::FakePlatform fake;
  // The default is passed here as a number and comes back as text, like a stored value.
  EXPECT_EQ(GetSetting(fake, kOption, kBackColor, 0), T("0"));
  EXPECT_EQ(GetSetting(fake, kOption, kQuality, kDefaultQuality), T("High"));
  EXPECT_EQ(GetSetting(fake, kOption, kShowCursor, kDefaultShowCursor), T("False"));

  fake.store[{T("Vantorel"), T("Option"), T("BackColor")}] = T("255");
  fake.store[{T("Other"), T("Option"), T("Quality")}] = T("Best");
  EXPECT_EQ(GetSetting(fake, kOption, kBackColor, 0), T("255"));
  EXPECT_EQ(GetSetting(fake, kOption, kQuality, kDefaultQuality), T("High")) << "another application's key";

  // A present but empty text is returned as it is, not replaced by the default.
  fake.store[{T("Vantorel"), T("File"), T("Anim")}] = T("");
  EXPECT_EQ(GetSetting(fake, kFile, kAnim, T("default")), T(""));

  SaveSetting(fake, kOption, kQuality, T("Low"));
  // The extra parentheses are needed: braces do not shield commas from the preprocessor, which
  // would otherwise split the key into several macro arguments.
  EXPECT_EQ((fake.store[{T("Vantorel"), T("Option"), T("Quality")}]), T("Low"));
}

TEST(SettingsStore, DefaultMovieSitsBesideTheExecutable) {
  platform::fake::FakePlatform fake;
  EXPECT_EQ(DefaultMoviePath(fake), T("C:\\Saver\\plane.swf"));
  // Changing the folder and separator after the first call shows that the path is put together
  // anew on each call.
  fake.app_path = T("/usr/lib/vantorel");
  fake.separator = T("/");
  EXPECT_EQ(DefaultMoviePath(fake), T("/usr/lib/vantorel/plane.swf"));
}

}  // namespace
}  // namespace vantorel::testing
