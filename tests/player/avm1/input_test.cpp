// The pointer and the keys as movies see them, through the player: buttons' states and
// conditions, clips' mouse handlers, Key and Mouse listeners, dragging, the focus and the
// Tab order.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "player/player.h"
#include "tests/player/stage/fixtures.h"
#include "tools/swfwriter/action_assembler.h"

namespace vantorel::player {
namespace {

using namespace stage::fixtures;

swf::ByteVector assembled(const std::string& source) {
  auto bytes = swfwriter::assemble_actions(source);
  EXPECT_TRUE(bytes) << (bytes ? "" : bytes.error().message) << "\n" << source;
  return bytes ? *bytes : swf::ByteVector{0};
}

swf::Tag script(const std::string& source) { return tag(swf::DoAction{assembled(source)}); }

std::string trace_of(const std::string& text) { return "push \"" + text + "\"\ntrace"; }

// A named placement of a character at a pixel position.
swf::Tag place_named(uint16_t depth, uint16_t id, const std::string& name, int x = 0, int y = 0) {
  swf::PlaceObject p;
  p.depth = depth;
  p.character_id = id;
  p.matrix = at(x, y);
  if (!name.empty()) p.name = name;
  return tag(p);
}

// A DefineButton2 whose every state and hit area is shape `shape`, with BUTTONCONDACTION
// records of (conditions, source).
swf::Tag button(uint16_t id, uint16_t shape, std::vector<std::pair<uint16_t, std::string>> conditions,
                bool menu = false) {
  swf::DefineButton b = one_shape_button(id, shape);
  b.track_as_menu = menu;
  for (size_t i = 0; i < conditions.size(); ++i) {
    swf::ByteVector actions = assembled(conditions[i].second);
    size_t size = i + 1 == conditions.size() ? 0 : actions.size() + 4;
    b.actions.push_back(static_cast<uint8_t>(size));
    b.actions.push_back(static_cast<uint8_t>(size >> 8));
    b.actions.push_back(static_cast<uint8_t>(conditions[i].first));
    b.actions.push_back(static_cast<uint8_t>(conditions[i].first >> 8));
    b.actions.insert(b.actions.end(), actions.begin(), actions.end());
  }
  return tag(b);
}

// One step of a test: an event, then the lines it traced.
struct Step {
  enum Kind { Move, Down, Up, KeyDown, KeyUp, Frame, FocusLost, Type, Edit, Clipboard } kind;
  double x = 0, y = 0;  // Move: where; keys: x is the code, y the character; Type: x the character; Edit: x the edit
  std::string traced;
  std::string text = "";  // Clipboard's
};

Step move_to(double x, double y, std::string traced = "") { return {Step::Move, x, y, std::move(traced)}; }
Step down(std::string traced = "") { return {Step::Down, 0, 0, std::move(traced)}; }
Step up(std::string traced = "") { return {Step::Up, 0, 0, std::move(traced)}; }
Step key_down(int code, int character, std::string traced = "") {
  return {Step::KeyDown, double(code), double(character), std::move(traced)};
}
Step key_up(int code, int character, std::string traced = "") {
  return {Step::KeyUp, double(code), double(character), std::move(traced)};
}
Step frame(std::string traced = "") { return {Step::Frame, 0, 0, std::move(traced)}; }
Step focus_lost(std::string traced = "") { return {Step::FocusLost, 0, 0, std::move(traced)}; }
Step type(uint32_t c, std::string traced = "") { return {Step::Type, double(c), 0, std::move(traced)}; }
Step edit(Player::TextEdit e, std::string traced = "") { return {Step::Edit, double(e), 0, std::move(traced)}; }
Step clipboard(std::string text) { return {Step::Clipboard, 0, 0, "", std::move(text)}; }

// A step's numbers as the key call takes them; hostile ones (negative, huge, NaN) wrap as an
// integer would rather than converting out of range.
int key_code(double v) {
  return std::isfinite(v) ? static_cast<int>(std::clamp(v, -2147483648.0, 2147483647.0)) : 0;
}
uint32_t character(double v) {
  return std::isfinite(v) ? static_cast<uint32_t>(static_cast<int64_t>(std::clamp(v, -2147483648.0, 4294967295.0))) : 0;
}

// Loads the movie, runs its first frame, then each step, checking what each one traced.
void play_steps(const char* file, std::vector<swf::Tag> tags, const std::vector<Step>& steps,
                const std::string& first_frame = "", int version = 10) {
  swf::Movie m = movie(std::move(tags));
  m.header.version = static_cast<uint8_t>(version);
  Player p;
  p.load(write_file(file, m));
  ASSERT_EQ(p.notice(), "");
  p.play();
  auto taken = [&] {
    std::string out;
    for (const std::string& line : p.take_trace()) out += line + "\n";
    return out;
  };
  p.step_frame();
  EXPECT_EQ(taken(), first_frame);
  for (size_t i = 0; i < steps.size(); ++i) {
    const Step& s = steps[i];
    switch (s.kind) {
      case Step::Move: p.pointer_move(s.x, s.y); break;
      case Step::Down: p.pointer_button(true); break;
      case Step::Up: p.pointer_button(false); break;
      case Step::KeyDown: p.key(key_code(s.x), character(s.y), true); break;
      case Step::KeyUp: p.key(key_code(s.x), character(s.y), false); break;
      case Step::Frame: p.step_frame(); break;
      case Step::FocusLost: p.window_focus_lost(); break;
      case Step::Type: p.text_input(static_cast<uint32_t>(s.x)); break;
      case Step::Edit: p.text_edit(static_cast<Player::TextEdit>(s.x)); break;
      case Step::Clipboard: p.set_clipboard(s.text); break;
    }
    EXPECT_EQ(taken(), s.traced) << file << ", step " << i;
  }
}

constexpr uint16_t kRollOver = 1 << 0, kRollOut = 1 << 1, kPress = 1 << 2, kRelease = 1 << 3,
                   kDragOut = 1 << 4, kDragOver = 1 << 5, kReleaseOutside = 1 << 6;
constexpr uint16_t key_press(int code) { return static_cast<uint16_t>(code << 9); }

TEST(Buttons, TransitionsRunTheirConditionsInTheParent) {
  // A 40 x 40 button at (10, 10); each condition traces its name and the clip it runs in.
  auto named = [](const char* what) { return trace_of(what) + "\npush \"_target\"\ngetVariable\ntrace"; };
  std::vector<swf::Tag> tags = {
      solid_rect(1, 0, 0, 40, 40, rgb(255, 0, 0)),
      button(2, 1,
             {{kRollOver, named("over")},
              {kRollOut, named("out")},
              {kPress, named("press")},
              {kRelease, named("release")},
              {kDragOut, named("dragOut")},
              {kDragOver, named("dragOver")},
              {kReleaseOutside, named("releaseOutside")}}),
      place_named(1, 2, "", 10, 10),
      show_frame()};
  play_steps("button_transitions.swf", tags,
             {move_to(5, 5), move_to(20, 20, "over\n/\n"), move_to(30, 30), move_to(70, 70, "out\n/\n"),
              move_to(20, 20, "over\n/\n"), down("press\n/\n"), up("release\n/\n"), down("press\n/\n"),
              move_to(80, 80, "dragOut\n/\n"), move_to(20, 20, "dragOver\n/\n"), move_to(90, 90, "dragOut\n/\n"),
              up("releaseOutside\n/\n"), move_to(20, 20, "over\n/\n"), frame()});
}

TEST(Buttons, MenusHearThePointerPassingWithTheButtonHeld) {
  // A press on the plain button (left) carried over the menu (right): the menu hears the
  // pointer come and go, and the release when it ends over it; the plain one is released
  // outside.
  std::vector<swf::Tag> tags = {
      solid_rect(1, 0, 0, 30, 30, rgb(255, 0, 0)),
      button(2, 1, {{kPress, trace_of("plain press")}, {kReleaseOutside, trace_of("plain releaseOutside")}}),
      button(3, 1,
             {{kDragOver, trace_of("menu dragOver")}, {kDragOut, trace_of("menu dragOut")},
              {kRelease, trace_of("menu release")}},
             true),
      place_named(1, 2, "", 0, 0), place_named(2, 3, "", 50, 0), show_frame()};
  play_steps("button_menu.swf", tags,
             {move_to(10, 10), down("plain press\n"), move_to(60, 10, "menu dragOver\n"), move_to(60, 60, "menu dragOut\n"),
              move_to(70, 20, "menu dragOver\n"), up("plain releaseOutside\nmenu release\n")});
}

TEST(Buttons, TabRollsThemOverAndThePointerEndsThat) {
  // So does the window losing the keyboard, which takes the focus away.
  std::vector<swf::Tag> tags = {
      solid_rect(1, 0, 0, 20, 20, rgb(255, 0, 0)),
      button(2, 1, {{kRollOver, trace_of("over a")}, {kRollOut, trace_of("out a")}}),
      button(3, 1, {{kRollOver, trace_of("over b")}, {kRollOut, trace_of("out b")}}),
      place_named(1, 2, "a", 10, 10), place_named(2, 3, "b", 50, 10),
      script("push \"l\", 0, \"Object\"\nnewObject\nsetVariable\n"
             "push \"l\"\ngetVariable\npush \"onSetFocus\"\nfunction (was, now)\npush \"focus \"\npush \"now\"\n"
             "getVariable\nadd2\ntrace\nend\nsetMember\n"
             "push \"l\"\ngetVariable\npush 1, \"Selection\"\ngetVariable\npush \"addListener\"\ncallMethod\npop"),
      show_frame()};
  play_steps("button_tab.swf", tags,
             {key_down(9, 9, "over a\nfocus _level0.a\n"), key_down(9, 9, "out a\nover b\nfocus _level0.b\n"),
              move_to(90, 90, "out b\n"), key_down(9, 9, "over a\nfocus _level0.a\n"), down("out a\n"),
              key_down(9, 9, "over b\nfocus _level0.b\n"),
              focus_lost("out b\nfocus null\n"), focus_lost()});
}

TEST(Buttons, EnterAndSpaceClickTheOneTabFocused) {
  // Not once the pointer has moved: then the focus stays but keys click nothing.
  std::vector<swf::Tag> tags = {solid_rect(1, 0, 0, 20, 20, rgb(255, 0, 0)),
                                button(2, 1, {{kPress, trace_of("press")}, {kRelease, trace_of("release")}}),
                                place_named(1, 2, "a", 10, 10), show_frame()};
  play_steps("button_enter.swf", tags,
             {key_down(9, 9), key_down(13, 13, "press\nrelease\n"), key_up(13, 13), key_down(32, 32, "press\nrelease\n"),
              key_down(65, 'a'), move_to(90, 90), key_down(13, 13)});
  // Nor while _focusrect (the movie's, or the button's own) hides its frame.
  for (const char* hide : {"push \"_focusrect\", false\nsetVariable", "push \"a\"\ngetVariable\npush \"_focusrect\", false\nsetMember"}) {
    std::vector<swf::Tag> hidden = tags;
    hidden.insert(hidden.end() - 1, script(hide));
    SCOPED_TRACE(hide);
    play_steps("button_enter_no_frame.swf", hidden, {key_down(9, 9), key_down(13, 13), key_down(32, 32)});
  }
  // A button with a keyPress condition for the key takes it first, and then nothing clicks
  // (a Tab it takes moves no focus either).
  tags.insert(tags.end() - 1, button(3, 1, {{key_press(13), trace_of("keyPress enter")}, {key_press(18), trace_of("keyPress tab")}}));
  tags.insert(tags.end() - 1, place_named(2, 3, "k", 60, 60));
  play_steps("button_enter_taken.swf", tags,
             {key_down(9, 9, "keyPress tab\n"), key_down(13, 13, "keyPress enter\n"), key_down(32, 32)});
}

TEST(Buttons, ShowTheStateThePointerPutsThemIn) {
  // Up red, over green, down blue; the hit area is the up shape, at (10, 10). A shape in two
  // states at one depth stays; one only in the up state goes when the pointer comes.
  swf::DefineButton b;
  b.version = 2;
  b.id = 10;
  auto record = [&](uint16_t shape, uint16_t depth, bool up, bool over, bool down, bool hit) {
    swf::ButtonRecord r;
    r.up = up, r.over = over, r.down = down, r.hit_test = hit;
    r.character_id = shape;
    r.depth = depth;
    b.records.push_back(r);
  };
  record(1, 1, true, false, false, true);
  record(2, 1, false, true, false, false);
  record(3, 1, false, false, true, false);
  record(4, 2, true, true, false, false);  // a black corner in the up and over states
  std::vector<swf::Tag> tags = {solid_rect(1, 0, 0, 40, 40, rgb(255, 0, 0)), solid_rect(2, 0, 0, 40, 40, rgb(0, 255, 0)),
                                solid_rect(3, 0, 0, 40, 40, rgb(0, 0, 255)), solid_rect(4, 0, 0, 5, 5, rgb(0, 0, 0)),
                                tag(b), place_named(1, 10, "", 10, 10), show_frame()};
  Player p;
  p.load(write_file("button_states.swf", movie(tags)));
  p.play();
  p.step_frame();
  Frame f;
  auto colours = [&] {
    p.render(f, 100, 100);
    return std::make_pair(f.at(30, 30) & 0xffffff, f.at(12, 12) & 0xffffff);
  };
  EXPECT_EQ(colours(), std::make_pair(0xff0000u, 0u));
  p.pointer_move(20, 20);
  EXPECT_EQ(colours(), std::make_pair(0x00ff00u, 0u));
  p.pointer_button(true);
  EXPECT_EQ(colours(), std::make_pair(0x0000ffu, 0x0000ffu));
  p.pointer_move(80, 80);
  p.pointer_move(20, 20);
  p.pointer_button(false);
  EXPECT_EQ(colours(), std::make_pair(0x00ff00u, 0u));
  p.pointer_move(90, 90);
  p.step_frame();
  EXPECT_EQ(colours(), std::make_pair(0xff0000u, 0u));
}

TEST(Buttons, TheHitAreaIsTheShapesFillNotItsBox) {
  // A disc of radius 20 around (50, 50): the pointer at a corner of its box is outside it.
  sw::ShapeBuilder disc;
  disc.fill1(disc.add_fill(swf::FillStyle::solid(rgb(255, 0, 0))));
  disc.ellipse(0, 0, 400, 400);
  std::vector<swf::Tag> tags = {shape_tag(1, disc), button(2, 1, {{kRollOver, trace_of("over")}, {kRollOut, trace_of("out")}}),
                                place_named(1, 2, "", 50, 50), show_frame()};
  play_steps("button_disc.swf", tags,
             {move_to(33, 33), move_to(66, 34), move_to(50, 35, "over\n"), move_to(64, 50), move_to(71, 50, "out\n")});
}

TEST(Buttons, AreObjectsOfTheButtonClassNamedLikeClips) {
  std::vector<swf::Tag> tags = {
      solid_rect(1, 0, 0, 40, 40, rgb(255, 0, 0)), button(2, 1, {}), place_named(1, 2, ""),
      script("push \"instance1\"\ngetVariable\ntypeOf\ntrace\n"
             "push \"instance1\"\ngetVariable\npush \"Button\"\ngetVariable\ninstanceOf\ntrace\n"
             "push \"instance1\"\ngetVariable\npush \"_name\"\ngetMember\ntrace\n"
             "push \"instance1\"\ngetVariable\npush \"enabled\"\ngetMember\ntrace\n"
             "push \"_root\"\ngetVariable\ntypeOf\ntrace"),
      show_frame()};
  play_steps("button_object.swf", tags, {}, "object\ntrue\ninstance1\ntrue\nmovieclip\n");
}

TEST(Buttons, HandlerMethodsAndEnabled) {
  // A handler given by a script runs with the button as this; a disabled button hears
  // nothing, and keeps the pointer: enabling it again rolls nothing over.
  std::vector<swf::Tag> tags = {
      solid_rect(1, 0, 0, 40, 40, rgb(255, 0, 0)), button(2, 1, {}), place_named(1, 2, "b"),
      script("push \"b\"\ngetVariable\npush \"onRollOver\"\nfunction ()\npush \"this\"\ngetVariable\n"
             "push \"_name\"\ngetMember\ntrace\nend\nsetMember\n"
             "push \"b\"\ngetVariable\npush \"onPress\"\nfunction ()\npush \"pressed\"\ntrace\n"
             "push \"b\"\ngetVariable\npush \"enabled\"\npush false\nsetMember\nend\nsetMember\n"
             "push \"b\"\ngetVariable\npush \"onRollOut\"\nfunction ()\npush \"rolled out\"\ntrace\nend\nsetMember"),
      show_frame(), script("push \"b\"\ngetVariable\npush \"enabled\"\npush true\nsetMember"), show_frame(),
      tag(swf::ShowFrame{})};
  play_steps("button_handlers.swf", tags,
             {move_to(20, 20, "b\n"), down("pressed\n"), up(), move_to(25, 25), frame(), move_to(60, 60, "rolled out\n")});
}

TEST(Buttons, KeyPressConditions) {
  // Enter is code 13 in a keyPress condition, left 1; printable keys are their character.
  std::vector<swf::Tag> tags = {
      solid_rect(1, 0, 0, 40, 40, rgb(255, 0, 0)),
      button(2, 1, {{key_press(13), trace_of("enter")}, {key_press('a'), trace_of("a")}, {key_press(1), trace_of("left")}}),
      // A key goes to one button only: the first in the display list with a condition for it.
      button(3, 1, {{key_press('a'), trace_of("second a")}, {key_press('b'), trace_of("second b")}}),
      place_named(1, 2, ""), place_named(2, 3, ""), show_frame()};
  play_steps("button_keys.swf", tags,
             {key_down(13, 13, "enter\n"), key_up(13, 13), key_down(65, 'a', "a\n"), key_down(66, 'b', "second b\n"),
              key_down(37, 0, "left\n"), key_down(65, 'A')});
}

TEST(Buttons, OneAmongAnothersStatesTakesThePointerFirst) {
  // Button 4 shows button 3 at (20, 0) beside its own shape, whose square is its hit area.
  swf::Tag outer = button(4, 1, {{kPress, trace_of("outer")}});
  auto& b = std::get<swf::DefineButton>(outer.body);
  swf::ButtonRecord inner;
  inner.up = inner.over = inner.down = true;
  inner.character_id = 3;
  inner.depth = 2;
  inner.matrix = at(20, 0);
  b.records.push_back(inner);
  std::vector<swf::Tag> tags = {solid_rect(1, 0, 0, 10, 10, rgb(255, 0, 0)), button(3, 1, {{kPress, trace_of("inner")}}),
                                outer, place_named(1, 4, ""), show_frame()};
  play_steps("nested_buttons.swf", tags,
             {move_to(25, 5), down("inner\n"), up(), move_to(5, 5), down("outer\n"), up(), move_to(15, 5), down()});
}

TEST(ClipMouse, HandlersMakeAClipTakeThePointerForWhatItHolds) {
  // A clip with onPress takes presses over its child (no button of its own); its hitArea, when
  // set, is where it takes them instead.
  std::vector<swf::Tag> tags = {
      solid_rect(1, 0, 0, 20, 20, rgb(0, 0, 255)),
      sprite(2, {place(1, 1), show_frame()}),
      place_named(1, 2, "clip", 10, 10),
      place_named(2, 2, "area", 60, 60),
      script("push \"clip\"\ngetVariable\npush \"onPress\"\nfunction ()\npush \"press \"\n"
             "push \"this\"\ngetVariable\npush \"_name\"\ngetMember\nadd2\ntrace\nend\nsetMember\n"
             "push \"clip\"\ngetVariable\npush \"onRelease\"\nfunction ()\npush \"release\"\ntrace\nend\nsetMember"),
      show_frame(),
      script("push \"clip\"\ngetVariable\npush \"hitArea\"\npush \"area\"\ngetVariable\nsetMember"),
      show_frame(), tag(swf::ShowFrame{})};
  play_steps("clip_mouse.swf", tags,
             {move_to(15, 15), down("press clip\n"), up("release\n"), move_to(50, 50), down(), up(), frame(),
              move_to(15, 15), down(), up(), move_to(65, 65), down("press clip\n"), up("release\n")});
}

TEST(ClipMouse, EveryClipHearsMouseAndKeyEventsAndListenersAfter) {
  // onClipEvent(mouseDown), the onMouseDown method, then Mouse's listeners; keys likewise. The
  // topmost clip hears it first, and a clip's children before it: the root last.
  std::vector<swf::Tag> tags = {sprite(1, {show_frame()})};
  swf::PlaceObject p;
  p.depth = 1;
  p.character_id = 1;
  p.name = "c";
  swf::ByteVector events{0, 0};
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) events.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  swf::ByteVector down_script = assembled(trace_of("clip event mouseDown"));
  swf::ByteVector key_script = assembled(trace_of("clip event keyDown"));
  u32(swf::kClipMouseDown | swf::kClipKeyDown);
  u32(swf::kClipMouseDown);
  u32(static_cast<uint32_t>(down_script.size()));
  events.insert(events.end(), down_script.begin(), down_script.end());
  u32(swf::kClipKeyDown);
  u32(static_cast<uint32_t>(key_script.size()));
  events.insert(events.end(), key_script.begin(), key_script.end());
  u32(0);
  p.clip_actions = events;
  tags.push_back(tag(p));
  tags.push_back(place_named(2, 1, "d"));
  tags.push_back(script(
      "push \"c\"\ngetVariable\npush \"onMouseDown\"\nfunction ()\npush \"method\"\ntrace\nend\nsetMember\n"
      "push \"d\"\ngetVariable\npush \"onMouseDown\"\nfunction ()\npush \"d\"\ntrace\nend\nsetMember\n"
      "push \"_root\"\ngetVariable\npush \"onMouseDown\"\nfunction ()\npush \"root\"\ntrace\nend\nsetMember\n"
      "push \"l\", 0, \"Object\"\nnewObject\nsetVariable\n"
      "push \"l\"\ngetVariable\npush \"onMouseDown\"\nfunction ()\npush \"listener\"\ntrace\nend\nsetMember\n"
      "push \"l\"\ngetVariable\npush \"onKeyDown\"\nfunction ()\npush \"key \"\npush 0, \"Key\"\ngetVariable\n"
      "push \"getCode\"\ncallMethod\nadd2\npush \" \"\nadd2\npush 0, \"Key\"\ngetVariable\npush \"getAscii\"\n"
      "callMethod\nadd2\ntrace\nend\nsetMember\n"
      "push \"l\"\ngetVariable\npush 1, \"Mouse\"\ngetVariable\npush \"addListener\"\ncallMethod\npop\n"
      "push \"l\"\ngetVariable\npush 1, \"Key\"\ngetVariable\npush \"addListener\"\ncallMethod\npop"));
  tags.push_back(show_frame());
  play_steps("every_clip.swf", tags,
             {move_to(50, 50), down("d\nclip event mouseDown\nmethod\nroot\nlistener\n"), up(),
              key_down(65, 'a', "clip event keyDown\nkey 65 97\n")});
}

TEST(Keys, StateAsKeySeesIt) {
  // isDown while held; isToggled after an odd number of presses of that key; the mouse's
  // primary button is key 1.
  std::string report =
      "push 65, 1, \"Key\"\ngetVariable\npush \"isDown\"\ncallMethod\ntrace\n"
      "push 65, 1, \"Key\"\ngetVariable\npush \"isToggled\"\ncallMethod\ntrace\n"
      "push 1, 1, \"Key\"\ngetVariable\npush \"isDown\"\ncallMethod\ntrace";
  std::vector<swf::Tag> tags = {script(report), show_frame(), script(report), show_frame(), script(report),
                                show_frame(), script(report + "\nstop"), show_frame()};
  Player p;
  p.load(write_file("key_state.swf", movie(tags)));
  p.play();
  p.step_frame();
  p.key(65, 'a', true);
  p.pointer_button(true);
  p.step_frame();
  p.key(65, 'a', false);
  p.pointer_button(false);
  p.step_frame();
  p.key(65, 'a', true);
  p.key(65, 'a', false);
  p.step_frame();
  std::string out;
  for (const std::string& line : p.take_trace()) out += line + "\n";
  EXPECT_EQ(out,
            "false\nfalse\nfalse\n"
            "true\ntrue\ntrue\n"
            "false\ntrue\nfalse\n"
            "false\nfalse\nfalse\n");
}

TEST(Pointer, ClipsSeeItInTheirOwnCoordinates) {
  // _xmouse and _ymouse through a clip moved to (20, 10) and scaled by 2, to the twip.
  swf::PlaceObject p;
  p.depth = 1;
  p.character_id = 1;
  p.name = "c";
  p.matrix = swf::Matrix::translate(Twips(400), Twips(200));
  p.matrix->a = p.matrix->d = Fixed16::from_double(2);
  std::vector<swf::Tag> tags = {sprite(1, {show_frame()}), tag(p), show_frame(),
                                script("push \"_xmouse\"\ngetVariable\ntrace\npush \"_ymouse\"\ngetVariable\ntrace\n"
                                       "push \"c\"\ngetVariable\npush \"_xmouse\"\ngetMember\ntrace\n"
                                       "push \"c\"\ngetVariable\npush \"_ymouse\"\ngetMember\ntrace\nstop"),
                                show_frame()};
  play_steps("mouse_pos.swf", tags, {move_to(35.5, 41.2), frame("35.5\n41.2\n7.75\n15.6\n")});
}

TEST(Pointer, DragFollowsWithinBoundsAndFindsTheDropTarget) {
  // startDrag(true, 0, 0, 60, 60) puts the clip's origin on the pointer, kept in the box; the
  // clip under it when it is dropped is its _droptarget.
  std::vector<swf::Tag> tags = {
      solid_rect(1, 0, 0, 10, 10, rgb(0, 0, 255)),
      sprite(2, {place(1, 1), show_frame()}),
      place_named(1, 2, "target", 85, 70),
      place_named(2, 2, "dragged", 0, 0),
      script("push 60, 60, 0, 0, true, 5, \"dragged\"\ngetVariable\npush \"startDrag\"\ncallMethod\npop"),
      show_frame(),
      script("push \"dragged\"\ngetVariable\npush \"_x\"\ngetMember\ntrace\n"
             "push \"dragged\"\ngetVariable\npush \"_y\"\ngetMember\ntrace\n"
             "push 0, \"dragged\"\ngetVariable\npush \"stopDrag\"\ncallMethod\npop\n"
             "push \"dragged\"\ngetVariable\npush \"_droptarget\"\ngetMember\ntrace"),
      show_frame(), script("stop"), show_frame()};
  play_steps("drag.swf", tags, {move_to(30, 40), move_to(90, 75), frame("60\n60\n/target\n"), move_to(10, 10), frame()});
}

TEST(Pointer, ATextFieldIsDraggedAsAClipIs) {
  // startDrag("tf"): a field a script made follows the pointer, kept as far from it as it
  // was when the drag began.
  std::vector<swf::Tag> tags = {
      script("push 20, 50, 10, 10, 1, \"tf\", 6, \"_root\"\ngetVariable\npush \"createTextField\"\ncallMethod\npop\n"
             "push 0, 0, \"tf\"\nstartDrag"),
      show_frame(),
      script("push \"tf\"\ngetVariable\npush \"_x\"\ngetMember\ntrace\n"
             "push \"tf\"\ngetVariable\npush \"_y\"\ngetMember\ntrace\nstop"),
      show_frame()};
  play_steps("drag_field.swf", tags, {move_to(5, 5), move_to(35, 25), frame("45\n35\n")});
}

// Clips at places, each given tabIndex when set, and whether Tab reaches them.
struct TabCase {
  const char* name;
  std::vector<std::pair<int, int>> places;  // each clip's position
  // For clip i: "" (tabEnabled true), "tabIndex N", "tabEnabled 0", or "bare" before either
  // to leave tabEnabled unset.
  std::vector<std::string> setup;
  int presses;
  bool backwards;
  std::string expected;  // the focus after each press, by clip name
};

TEST(Focus, TabOrder) {
  const TabCase cases[] = {
      {"rows from the top, left to right", {{50, 50}, {10, 50}, {30, 10}}, {"", "", ""}, 4, false, "c2 c1 c0 c2 "},
      {"backwards", {{50, 50}, {10, 50}, {30, 10}}, {"", "", ""}, 3, true, "c0 c1 c2 "},
      {"one stop for two clips at one place", {{10, 10}, {10, 10}, {40, 40}}, {"", "", ""}, 3, false, "c0 c2 c0 "},
      {"tabIndex first, equal ones by depth; the rest left out",
       {{10, 10}, {20, 20}, {30, 30}, {40, 40}},
       {"tabIndex 3", "tabIndex 1", "tabIndex 3", ""},
       4,
       false,
       "c1 c0 c2 c1 "},
      {"tabEnabled false", {{10, 10}, {20, 20}}, {"tabEnabled 0", ""}, 2, false, "c1 "},
      {"tabIndex as a 32-bit integer, -1 none", {{10, 10}, {20, 20}, {30, 30}},
       {"tabIndex 4294967293", "tabIndex -2", "tabIndex -1"}, 3, false, "c0 c1 c0 "},
      {"a tabIndex makes a plain clip a stop", {{10, 10}, {20, 20}, {30, 30}}, {"bare tabIndex 2", "bare", "tabIndex 1"},
       3, false, "c2 c0 c2 "},
  };
  for (const TabCase& c : cases) {
    std::vector<swf::Tag> tags = {solid_rect(1, 0, 0, 10, 10, rgb(0, 0, 255)), sprite(2, {place(1, 1), show_frame()})};
    std::string setup;
    for (size_t i = 0; i < c.places.size(); ++i) {
      std::string name = "c" + std::to_string(i);
      tags.push_back(place_named(static_cast<uint16_t>(i + 1), 2, name, c.places[i].first, c.places[i].second));
      std::string line = c.setup[i];
      if (line.rfind("bare", 0) == 0) {
        line = line.size() > 5 ? line.substr(5) : "";
      } else {
        setup += "push \"" + name + "\"\ngetVariable\npush \"tabEnabled\", true\nsetMember\n";
      }
      if (line.empty()) continue;
      std::string prop = line.substr(0, line.find(' ')), value = line.substr(line.find(' ') + 1);
      setup += "push \"" + name + "\"\ngetVariable\npush \"" + prop + "\", " +
               (prop == "tabEnabled" ? std::string("false") : value) + "\nsetMember\n";
    }
    setup +=
        "push \"l\", 0, \"Object\"\nnewObject\nsetVariable\n"
        "push \"l\"\ngetVariable\npush \"onSetFocus\"\nfunction (was, now)\npush \"now\"\ngetVariable\n"
        "push \"_name\"\ngetMember\npush \" \"\nadd2\npush \"out\"\ngetVariable\nstackSwap\nadd2\n"
        "push \"out\"\nstackSwap\nsetVariable\nend\nsetMember\n"
        "push \"out\", \"\"\nsetVariable\n"
        "push \"l\"\ngetVariable\npush 1, \"Selection\"\ngetVariable\npush \"addListener\"\ncallMethod\npop";
    tags.push_back(script(setup));
    tags.push_back(show_frame());
    tags.push_back(script("push \"out\"\ngetVariable\ntrace\nstop"));
    tags.push_back(show_frame());
    Player p;
    p.load(write_file("tab.swf", movie(tags)));
    p.play();
    p.step_frame();
    if (c.backwards) p.key(16, 0, true);
    for (int i = 0; i < c.presses; ++i) {
      p.key(9, 9, true);
      p.key(9, 9, false);
    }
    p.step_frame();
    auto lines = p.take_trace();
    EXPECT_EQ(lines.empty() ? "" : lines.back(), c.expected) << c.name;
  }
}

TEST(Focus, TabIndexOfClipsAndButtonsIsAProcessorsInteger) {
  // c.tabIndex and b.tabIndex set to each value and traced; then for-in over each, tracing
  // the names it finds that begin with "tab".
  const char* values[] = {"\"x\"", "2147483648", "1.9", "-4", "undefined"};
  std::string actions;
  for (const char* target : {"c", "b"}) {
    for (const char* v : values)
      actions += std::string("push \"") + target + "\"\ngetVariable\npush \"tabIndex\", " + v + "\nsetMember\n" +
                 "push \"" + target + "\"\ngetVariable\npush \"tabIndex\"\ngetMember\ntrace\n";
    const std::string next = std::string("next_") + target, done = std::string("done_") + target;
    actions += std::string("push \"") + target + "\"\ngetVariable\nenumerate2\n" + next + ":\nstore r:0\npush null\nequals2\n"
               "if " + done + "\npush 3, 0, 2\npush r:0\npush \"substr\"\ncallMethod\npush \"tab\"\nequals2\nnot\nif " + next +
               "\npush r:0\ntrace\njump " + next + "\n" + done + ":\n";
  }
  const std::string each = "-2147483648\n-2147483648\n1\n-4\nundefined\n";
  play_steps("tab_index.swf",
             {solid_rect(1, 0, 0, 10, 10, rgb(0, 0, 255)), sprite(2, {show_frame()}), button(3, 1, {}),
              place_named(1, 2, "c"), place_named(2, 3, "b", 20), script(actions), show_frame()},
             {}, each + each + "tabIndex\n");
}

TEST(Focus, TabShowsAYellowFrameUnlessFocusRectSaysNo) {
  // A 40 x 40 clip at (20, 20): after Tab its outer 3 pixels are yellow; the pointer moving
  // hides the frame; with its _focusrect false (or the movie's, when its own is null) Tab
  // shows none.
  struct Case {
    const char* name;
    const char* setup;
    bool move_pointer;
    bool framed;
  };
  const Case cases[] = {
      {"shown", "", false, true},
      {"hidden by the pointer", "", true, false},
      {"the clip's _focusrect", "push \"c\"\ngetVariable\npush \"_focusrect\", false\nsetMember", false, false},
      {"the movie's", "push \"_focusrect\", false\nsetVariable", false, false},
      {"the clip's overrides the movie's",
       "push \"_focusrect\", false\nsetVariable\npush \"c\"\ngetVariable\npush \"_focusrect\", true\nsetMember", false,
       true},
  };
  for (const Case& c : cases) {
    std::vector<swf::Tag> tags = {solid_rect(1, 0, 0, 40, 40, rgb(0, 0, 255)), sprite(2, {place(1, 1), show_frame()}),
                                  place_named(1, 2, "c", 20, 20),
                                  script(std::string("push \"c\"\ngetVariable\npush \"tabEnabled\", true\nsetMember\n") +
                                         c.setup + "\nstop"),
                                  show_frame()};
    Player p;
    p.load(write_file("focus_frame.swf", movie(tags)));
    p.play();
    p.step_frame();
    p.key(9, 9, true);
    if (c.move_pointer) p.pointer_move(90, 90);
    Frame f;
    p.render(f, 100, 100);
    const uint32_t ring = c.framed ? 0xffff00u : 0x0000ffu;
    EXPECT_EQ(f.at(20, 20) & 0xffffff, ring) << c.name;
    EXPECT_EQ(f.at(22, 40) & 0xffffff, ring) << c.name;
    EXPECT_EQ(f.at(59, 59) & 0xffffff, ring) << c.name;
    EXPECT_EQ(f.at(23, 23) & 0xffffff, 0x0000ffu) << c.name;
    EXPECT_EQ(f.at(18, 18) & 0xffffff, 0xffffffu) << c.name;
  }
}

TEST(Focus, AClipsFocusRectIsTheValueAsABoolean) {
  // Unlike the movie's, a clip's _focusrect takes what it is set to as a boolean would: a
  // number beyond 32 bits is not 0, and from SWF 7 on any non-empty string is true.
  struct Case {
    const char* value;  // pushed
    const char* swf6;
    const char* swf7;
  };
  const Case cases[] = {
      {"4294967296.0", "true", "true"}, {"\"\"", "false", "false"},   {"\"test\"", "false", "true"},
      {"\"0\"", "false", "true"},     {"0.0, 0.0\ndivide", "false", "false"}, {"\"1\"", "true", "true"},
  };
  for (int version : {6, 7}) {
    for (const Case& c : cases) {
      std::vector<swf::Tag> tags = {
          solid_rect(1, 0, 0, 40, 40, rgb(0, 0, 255)), sprite(2, {place(1, 1), show_frame()}),
          place_named(1, 2, "c", 20, 20),
          script(std::string("push \"c\"\ngetVariable\npush \"_focusrect\", ") + c.value +
                 "\nsetMember\npush \"c\"\ngetVariable\npush \"_focusrect\"\ngetMember\ntrace\nstop"),
          show_frame()};
      SCOPED_TRACE(std::string(c.value) + " in SWF " + std::to_string(version));
      play_steps("clip_focusrect.swf", tags, {}, std::string(version == 6 ? c.swf6 : c.swf7) + "\n", version);
    }
  }
}

TEST(Focus, AButtonsFrameIsItsHitArea) {
  // Shown 40 x 40 at (20, 20), hit in its first 10 x 10 only: the frame goes round the hit area.
  swf::DefineButton b = one_shape_button(3, 2);
  b.records[0].up = b.records[0].over = b.records[0].down = false;
  swf::ButtonRecord shown;
  shown.up = shown.over = shown.down = true;
  shown.character_id = 1;
  shown.depth = 2;
  b.records.push_back(shown);
  std::vector<swf::Tag> tags = {solid_rect(1, 0, 0, 40, 40, rgb(0, 0, 255)), solid_rect(2, 0, 0, 10, 10, rgb(0, 0, 255)),
                                tag(b), place_named(1, 3, "b", 20, 20), show_frame()};
  Player p;
  p.load(write_file("button_frame.swf", movie(tags)));
  p.play();
  p.step_frame();
  p.key(9, 9, true);
  Frame f;
  p.render(f, 100, 100);
  EXPECT_EQ(f.at(20, 20) & 0xffffff, 0xffff00u);
  EXPECT_EQ(f.at(29, 25) & 0xffffff, 0xffff00u);
  EXPECT_EQ(f.at(25, 25) & 0xffffff, 0x0000ffu);
  EXPECT_EQ(f.at(35, 35) & 0xffffff, 0x0000ffu);
}

TEST(Focus, SelectionSetsAndReportsIt) {
  // A clip takes the focus when it can (a mouse handler, focusEnabled, tabEnabled); the old
  // one hears onKillFocus, the new one onSetFocus, then Selection's listeners.
  std::vector<swf::Tag> tags = {
      sprite(1, {show_frame()}), place_named(1, 1, "a"), place_named(2, 1, "b"),
      script("push \"a\"\ngetVariable\npush \"focusEnabled\", true\nsetMember\n"
             "push \"a\"\ngetVariable\npush \"onKillFocus\"\nfunction (now)\npush \"a loses to \"\n"
             "push \"now\"\ngetVariable\nadd2\ntrace\nend\nsetMember\n"
             "push \"b\"\ngetVariable\npush 1, \"Selection\"\ngetVariable\npush \"setFocus\"\ncallMethod\ntrace\n"
             "push \"a\"\ngetVariable\npush 1, \"Selection\"\ngetVariable\npush \"setFocus\"\ncallMethod\ntrace\n"
             "push 0, \"Selection\"\ngetVariable\npush \"getFocus\"\ncallMethod\ntrace\n"
             "push null, 1, \"Selection\"\ngetVariable\npush \"setFocus\"\ncallMethod\ntrace\n"
             "push 0, \"Selection\"\ngetVariable\npush \"getFocus\"\ncallMethod\ntrace\n"
             "push 0, \"Selection\"\ngetVariable\npush \"setFocus\"\ncallMethod\ntrace"),
      show_frame()};
  play_steps("selection.swf", tags, {}, "false\ntrue\n_level0.a\na loses to null\ntrue\nnull\nfalse\n");
}

TEST(Focus, AScriptFocusingAButtonRollsItOverOnceItIsDone) {
  // setFocus rolls the button over after the frame's script, and the next setFocus rolls it
  // out; the focused button hears a key before Key's listeners do.
  std::vector<swf::Tag> tags = {
      solid_rect(1, 0, 0, 20, 20, rgb(255, 0, 0)),
      button(2, 1, {{kRollOver, trace_of("over")}, {kRollOut, trace_of("out")}}),
      place_named(1, 2, "b", 10, 10),
      script("push \"b\"\ngetVariable\npush 1, \"Selection\"\ngetVariable\npush \"setFocus\"\ncallMethod\npop\n"
             "push \"b\"\ngetVariable\npush \"onKeyDown\"\nfunction ()\npush \"b down\"\ntrace\nend\nsetMember\n"
             "push \"l\", 0, \"Object\"\nnewObject\nsetVariable\n"
             "push \"l\"\ngetVariable\npush \"onKeyDown\"\nfunction ()\npush \"listener\"\ntrace\nend\nsetMember\n"
             "push \"l\"\ngetVariable\npush 1, \"Key\"\ngetVariable\npush \"addListener\"\ncallMethod\npop\n" +
             trace_of("done")),
      show_frame(),
      script("push null, 1, \"Selection\"\ngetVariable\npush \"setFocus\"\ncallMethod\npop\n" + trace_of("unset") +
             "\nstop"),
      show_frame()};
  play_steps("focus_rolls.swf", tags, {key_down(65, 'a', "b down\nlistener\n"), frame("unset\nout\n")},
             "done\nover\n", 6);
}

TEST(Focus, HidingTheFocusOrItsParentTakesItAway) {
  // "p" holds "c"; hiding a clip elsewhere keeps the focus, hiding p takes it from c, and
  // hiding p again (hidden already) keeps it.
  auto focus_of = [](const char* path) {
    return "push \"" + std::string(path) +
           "\"\ngetVariable\npush 1, \"Selection\"\ngetVariable\npush \"setFocus\"\ncallMethod\npop\n";
  };
  auto hide = [](const char* path) { return "push \"" + std::string(path) + "\"\ngetVariable\npush \"_visible\", false\nsetMember\n"; };
  const char* focus = "push 0, \"Selection\"\ngetVariable\npush \"getFocus\"\ncallMethod\ntrace\n";
  std::vector<swf::Tag> tags = {
      solid_rect(1, 0, 0, 20, 20, rgb(255, 0, 0)),
      button(2, 1, {}),
      sprite(3, {place_named(1, 2, "c"), show_frame()}),
      place_named(1, 3, "p", 10, 10),
      place_named(2, 2, "other", 50, 50),
      script(focus_of("p.c") + focus + hide("other") + focus + hide("p") + focus + focus_of("p.c") + hide("p") +
             focus),
      show_frame()};
  play_steps("focus_hidden.swf", tags, {}, "_level0.p.c\n_level0.p.c\nnull\n_level0.p.c\n", 6);
}

// An input field (unless read_only) named `name`, w x h px at (x, y), its text given.
std::vector<swf::Tag> field(uint16_t id, uint16_t depth, const std::string& name, int x, int y, int w, int h,
                            const std::string& text = "", bool read_only = false) {
  swf::DefineEditText e;
  e.id = id;
  e.bounds = {Twips(0), Twips(w * 20), Twips(0), Twips(h * 20)};
  e.read_only = read_only;
  e.initial_text = text;
  return {tag(e), place_named(depth, id, name, x, y)};
}

// Traces "onChanged <text>" when the field changes, and "<old> -> <new>" when the focus moves.
const char* kFieldListeners =
    "push \"f\"\ngetVariable\npush \"onChanged\"\nfunction (t)\npush \"onChanged \"\npush \"t\"\ngetVariable\n"
    "push \"text\"\ngetMember\nadd2\ntrace\nend\nsetMember\n"
    "push \"l\", 0, \"Object\"\nnewObject\nsetVariable\n"
    "push \"l\"\ngetVariable\npush \"onSetFocus\"\nfunction (was, now)\npush \"was\"\ngetVariable\npush \" -> \"\n"
    "add2\npush \"now\"\ngetVariable\nadd2\ntrace\nend\nsetMember\n"
    "push \"l\"\ngetVariable\npush 1, \"Selection\"\ngetVariable\npush \"addListener\"\ncallMethod\npop\n";

std::string traced_selection() {
  std::string out;
  for (const char* m : {"getBeginIndex", "getEndIndex", "getCaretIndex"})
    out += std::string("push 0, \"Selection\"\ngetVariable\npush \"") + m + "\"\ncallMethod\ntrace\n";
  return out;
}

TEST(Focus, TextFieldsTakeItFromThePointerAndTab) {
  // Two input fields and a read-only one, which Tab passes over but a press still focuses.
  std::vector<swf::Tag> tags;
  for (auto& t : field(1, 1, "a", 10, 10, 40, 20)) tags.push_back(std::move(t));
  for (auto& t : field(2, 2, "b", 10, 50, 40, 20)) tags.push_back(std::move(t));
  for (auto& t : field(3, 3, "f", 60, 10, 40, 20, "", true)) tags.push_back(std::move(t));
  tags.push_back(script(kFieldListeners));
  tags.push_back(show_frame());
  play_steps("field_focus.swf", tags,
             {key_down(9, 9, "null -> _level0.a\n"), key_down(9, 9, "_level0.a -> _level0.b\n"),
              key_down(9, 9, "_level0.b -> _level0.a\n"), key_down(16, 0),
              key_down(9, 9, "_level0.a -> _level0.b\n"), key_up(16, 0),
              move_to(70, 15), down("_level0.b -> _level0.f\n"), up(),
              move_to(5, 95), down("_level0.f -> null\n"), up(), frame()});
}

TEST(Focus, TypingGoesIntoTheFocusedInputField) {
  struct Case {
    const char* name;
    std::string setup;  // run on field f before the steps
    std::vector<Step> steps;
  };
  using E = Player::TextEdit;
  const Case cases[] = {
      {"typed at the caret, editing keys move it and delete",
       "",
       {type('a', "onChanged a\n"), type('b', "onChanged ab\n"), edit(E::Left), type('c', "onChanged acb\n"),
        edit(E::Home), edit(E::Delete, "onChanged cb\n"), edit(E::End), edit(E::Backspace, "onChanged c\n"),
        edit(E::Backspace, "onChanged \n"), edit(E::Backspace), type(7)}},
      {"restrict: ranges, ^ refuses, a backslash escapes",
       "push \"restrict\", \"a-c\\\\-^b\"\nsetMember\n",
       {type('a', "onChanged a\n"), type('b'), type('-', "onChanged a-\n"), type('z')}},
      {"a letter refused goes in as its other case when that is allowed",
       "push \"restrict\", \"bc\"\nsetMember\n",
       {type('B', "onChanged b\n"), type('c', "onChanged bc\n"), type('A')}},
      {"an empty clipboard pastes nothing, leaving the selection",
       "",
       {type('a', "onChanged a\n"), edit(E::SelectAll), clipboard(""), edit(E::Paste), type('b', "onChanged b\n")}},
      {"a restrict beginning with ^ allows the rest",
       "push \"restrict\", \"^0-9\"\nsetMember\n",
       {type('5'), type('x', "onChanged x\n")}},
      {"maxChars, pasting too",
       "push \"maxChars\", 3\nsetMember\n",
       {type('a', "onChanged a\n"), clipboard("xyz"), edit(E::Paste, "onChanged axy\n"), type('q')}},
      {"a character beyond U+FFFF goes in whole, the caret after both its halves",
       "",
       {type(0x10414, "onChanged \xF0\x90\x90\x94\n"), type(0x1F600, "onChanged \xF0\x90\x90\x94\xF0\x9F\x98\x80\n"),
        type('a', "onChanged \xF0\x90\x90\x94\xF0\x9F\x98\x80" "a\n"), type(0x110000)}},
      {"maxChars counts its two halves, taking both or neither",
       "push \"maxChars\", 3\nsetMember\n",
       {type('a', "onChanged a\n"), type(0x10414, "onChanged a\xF0\x90\x90\x94\n"), type(0x10414)}},
      {"Enter is a new paragraph in a multiline field only",
       "push \"multiline\", true\nsetMember\n",
       // The paragraph break is a carriage return, which the trace log shows as a line end.
       {type('a', "onChanged a\n"), edit(E::Enter, "onChanged a\n\n")}},
      {"nor in a single-line one",
       "",
       {type('a', "onChanged a\n"), edit(E::Enter)}},
      {"a password field's text is not copied or cut",
       "push \"password\", true\nsetMember\n",
       {type('p', "onChanged p\n"), edit(E::SelectAll), clipboard("kept"), edit(E::Copy), edit(E::Cut), edit(E::End),
        edit(E::Paste, "onChanged pkept\n")}},
  };
  for (const Case& c : cases) {
    std::vector<swf::Tag> tags = field(1, 1, "f", 10, 10, 80, 20);
    tags.push_back(script(std::string(kFieldListeners) + "push \"f\"\ngetVariable\n" + c.setup +
                          (c.setup.empty() ? "pop\n" : "")));
    tags.push_back(show_frame());
    std::vector<Step> steps = {move_to(20, 15), down("null -> _level0.f\n"), up()};
    steps.insert(steps.end(), c.steps.begin(), c.steps.end());
    SCOPED_TRACE(c.name);
    play_steps("field_typing.swf", tags, steps);
  }
}

TEST(Focus, SelectionIsTheFocusedFieldsAndNothingOtherwise) {
  std::vector<swf::Tag> tags = field(1, 1, "f", 10, 10, 80, 20, "hello");
  for (auto& t : field(2, 2, "g", 10, 50, 80, 20, "", true)) tags.push_back(std::move(t));
  std::string s = traced_selection();
  // Nothing has the focus: -1 each. setFocus selects all of a field; setSelection takes both
  // ends (one alone changes nothing) and clamps them, as does the field's text getting shorter.
  tags.push_back(script(s + "push \"f\"\ngetVariable\npush 1, \"Selection\"\ngetVariable\npush \"setFocus\"\n"
                            "callMethod\npop\n" + s +
                        "push 4, 1, 2, \"Selection\"\ngetVariable\npush \"setSelection\"\ncallMethod\npop\n" + s +
                        "push 99, -5, 2, \"Selection\"\ngetVariable\npush \"setSelection\"\ncallMethod\npop\n" + s +
                        "push 3, 1, \"Selection\"\ngetVariable\npush \"setSelection\"\ncallMethod\npop\n" + s +
                        "push \"f\"\ngetVariable\npush \"text\", \"hi\"\nsetMember\n" + s));
  tags.push_back(show_frame());
  play_steps("field_selection.swf", tags,
             {type('!'), frame()}, "-1\n-1\n-1\n0\n5\n5\n1\n4\n4\n0\n5\n5\n0\n5\n5\n0\n2\n2\n");
}

TEST(Focus, AFieldHasItsSelectionOnceTheListenersHaveHeard) {
  // Even a field that cannot be selected takes the focus from a script; while Selection's
  // listeners hear of it, the selection is not yet there (-1).
  std::vector<swf::Tag> tags = field(1, 1, "f", 10, 10, 80, 20, "abc", true);
  auto& def = std::get<swf::DefineEditText>(tags[0].body);
  def.no_select = true;
  const char* begin = "push 0, \"Selection\"\ngetVariable\npush \"getBeginIndex\"\ncallMethod\ntrace\n";
  tags.push_back(script(std::string("push \"l\", 0, \"Object\"\nnewObject\nsetVariable\n"
                                    "push \"l\"\ngetVariable\npush \"onSetFocus\"\nfunction ()\n") +
                        begin +
                        "end\nsetMember\n"
                        "push \"l\"\ngetVariable\npush 1, \"Selection\"\ngetVariable\npush \"addListener\"\ncallMethod\npop\n"
                        "push \"f\"\ngetVariable\npush 1, \"Selection\"\ngetVariable\npush \"setFocus\"\ncallMethod\ntrace\n" +
                        begin + "push 0, \"Selection\"\ngetVariable\npush \"getEndIndex\"\ncallMethod\ntrace\n"));
  tags.push_back(show_frame());
  play_steps("field_selection_later.swf", tags, {}, "-1\ntrue\n0\n3\n");
}

TEST(Focus, ReplaceSelPutsTextInTheSelection) {
  // Without the focus a field's caret is at its start; with it, the selection is replaced and
  // the caret follows what went in.
  std::vector<swf::Tag> tags = field(1, 1, "f", 10, 10, 80, 20, "hello");
  auto replace = [](const char* with) {
    return "push \"" + std::string(with) + "\", 1, \"f\"\ngetVariable\npush \"replaceSel\"\ncallMethod\npop\n"
           "push \"f\"\ngetVariable\npush \"text\"\ngetMember\ntrace\n";
  };
  tags.push_back(script(replace("<") +
                        "push \"f\"\ngetVariable\npush 1, \"Selection\"\ngetVariable\npush \"setFocus\"\ncallMethod\npop\n"
                        "push 4, 2, 2, \"Selection\"\ngetVariable\npush \"setSelection\"\ncallMethod\npop\n" +
                        replace("X") + replace("Y") +
                        "push 0, \"Selection\"\ngetVariable\npush \"getCaretIndex\"\ncallMethod\ntrace\n"));
  tags.push_back(show_frame());
  play_steps("replace_sel.swf", tags, {}, "<hello\n<hXlo\n<hXYlo\n4\n");
}

TEST(Input, HostileEventsAndActionListsChangeNothingElse) {
  // A pointer at NaN or far away, key codes out of range, a button whose condition record
  // claims more bytes than there are: nothing runs, nothing breaks.
  swf::DefineButton b = one_shape_button(2, 1);
  b.actions = {0xff, 0x7f, 0x04, 0x00, 0x96};
  std::vector<swf::Tag> tags = {solid_rect(1, 0, 0, 100, 100, rgb(255, 0, 0)), tag(b), place_named(1, 2, ""),
                                show_frame()};
  const double nan = std::numeric_limits<double>::quiet_NaN();
  play_steps("hostile_input.swf", tags,
             {move_to(nan, 5), move_to(1e300, -1e300), move_to(50, 50), down(), up(), key_down(-5, 0), key_down(100000, 0),
              key_up(0, 0xffffffff), frame()});
}

}  // namespace
}  // namespace vantorel::player
