// A case's input.json: the events it lists, and when the runner gives them to the movie.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/player/stage/fixtures.h"
#include "tools/corpus/input_script.h"
#include "tools/corpus/run_case.h"
#include "tools/swfwriter/action_assembler.h"

namespace vantorel::corpus {
namespace {

namespace fs = std::filesystem;
using namespace player::stage::fixtures;
namespace swf = player::swf;
using Kind = InputEvent::Kind;

// Each parsed event is compared with one table row on every numeric field, so the fields an event
// kind does not use are checked to stay zero.
TEST(InputScript, EventsKeysAndButtons) {
  auto events = parse_input_script(R"([
    { "type": "MouseMove", "pos": [12.5, 7] },
    { "type": "MouseDown", "pos": [1, 2], "btn": "Middle" },
    { "type": "Wait" },
    { "type": "KeyDown", "key": "Enter" }, { "type": "TextInput", "codepoint": "\n" },
    { "type": "KeyUp", "key": { "Char": "a" } },
    { "type": "KeyDown", "key": { "Char": "\"" } },
    { "type": "KeyDown", "key": "NoSuchKey" },
    { "type": "SetClipboardText", "text": "x" },
    { "type": "TextControl", "code": "Paste" }, { "type": "TextControl", "code": "NoSuchEdit" },
    { "type": "MouseUp", "pos": [3, 4], "btn": "Left" }
  ])");
  ASSERT_TRUE(events) << events.error().message;
  struct Expected {
    Kind kind;
    double x, y;
    int button, code;
    uint32_t character;
  };
  // Twelve entries give ten rows: the unknown key and the unknown edit code are dropped without
  // failing the script. A key carries both a code and a character, so "a" gives 65 and 97. Buttons
  // count Left as 0 and Middle as 2.
  const Expected expected[] = {
      {Kind::MouseMove, 12.5, 7, 0, 0, 0}, {Kind::MouseDown, 1, 2, 2, 0, 0}, {Kind::Wait, 0, 0, 0, 0, 0},
      {Kind::KeyDown, 0, 0, 0, 13, 13},    {Kind::TextInput, 0, 0, 0, 0, '\n'}, {Kind::KeyUp, 0, 0, 0, 65, 'a'},
      {Kind::KeyDown, 0, 0, 0, 222, '"'},  {Kind::Clipboard, 0, 0, 0, 0, 0},   {Kind::TextEdit, 0, 0, 0, 0, 0},
      {Kind::MouseUp, 3, 4, 0, 0, 0},
  };
  // This has to stop the test on a mismatch, because the loop below indexes the table by the
  // number of parsed events.
  ASSERT_EQ(events->size(), std::size(expected));
  for (size_t i = 0; i < events->size(); ++i) {
    const InputEvent& e = (*events)[i];
    const Expected& x = expected[i];
    EXPECT_EQ(e.kind, x.kind) << i;
    EXPECT_EQ(e.x, x.x) << i;
    EXPECT_EQ(e.y, x.y) << i;
    EXPECT_EQ(e.button, x.button) << i;
    EXPECT_EQ(e.key_code, x.code) << i;
    EXPECT_EQ(e.character, x.character) << i;
  }
  // Positions count kept events: the clipboard entry is ninth in the script but has index 7, since
  // NoSuchKey before it left nothing.
  EXPECT_EQ((*events)[7].text, "x");
  EXPECT_EQ((*events)[8].edit, player::Player::TextEdit::Paste);
}

TEST(InputScript, MalformedScriptsAreErrors) {
  // In order: no JSON at all, a top level that is not an array, an entry that is not an object, no
  // type, no position, a position of one number, and one that is not numeric. Unlike an unknown
  // key name, each of these rejects the whole script.
  for (const char* text : {"", "{}", "[1]", R"([{"pos": [1, 2]}])", R"([{"type": "MouseMove"}])",
                           R"([{"type": "MouseDown", "pos": [1]}])", R"([{"type": "MouseMove", "pos": ["a", 2]}])"}) {
    EXPECT_FALSE(parse_input_script(text)) << text;
  }
}

TEST(InputScript, EachFrameRunsThenTheEventsUpToTheNextWait) {
  // A button over the whole stage traces the frame it is pressed on: the first frame runs,
  // then the events before the first Wait; the next frame, then those before the second.
  swf::DefineButton b = one_shape_button(2, 1);
  auto press = swfwriter::assemble_actions("push \"_currentframe\"\ngetVariable\ntrace");
  ASSERT_TRUE(press);
  // The condition covers the press alone, so a release adds no line to the trace.
  b.actions = {0, 0, 4, 0};  // one record: OverUpToOverDown
  b.actions.insert(b.actions.end(), press->begin(), press->end());
  std::vector<swf::Tag> tags = {solid_rect(1, 0, 0, 40, 20, rgb(255, 0, 0)), tag(b), place(1, 2), show_frame(),
                                show_frame(), show_frame()};
  auto m = movie(tags, 40, 20);
  fs::path dir = fs::temp_directory_path() / ("vantorel-input-" + std::to_string(getpid()));
  // A process id can be reused, so a folder left by an earlier run is cleared first.
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::vector<uint8_t> bytes = sw::write_movie(m.header, m.tags);
  // The stream is a temporary, closed at the end of the statement, so the file is complete before
  // run_case reads it.
  std::ofstream(dir / "test.swf", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  std::ofstream(dir / "test.toml") << "num_frames = 3\n";
  // Frame 1 runs and the first press traces 1. Nothing lies between the two Waits, so frame 2
  // traces nothing. The last press follows frame 3 and traces 3.
  std::ofstream(dir / "output.txt") << "1\n3\n";
  std::ofstream(dir / "input.json") << R"([
    {"type": "MouseDown", "pos": [5, 5], "btn": "Left"}, {"type": "MouseUp", "pos": [5, 5], "btn": "Left"},
    {"type": "Wait"}, {"type": "Wait"},
    {"type": "MouseDown", "pos": [6, 5], "btn": "Left"}
  ])";
  CaseResult result = run_case(dir.string(), "");
  EXPECT_EQ(result.outcome, Outcome::Pass) << result.reason;

  // A MouseDown without a position does not parse, and a case with an unreadable script is
  // skipped, not failed.
  std::ofstream(dir / "input.json") << "[{\"type\": \"MouseDown\"}]";
  EXPECT_EQ(run_case(dir.string(), "").outcome, Outcome::Skip);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vantorel::corpus
