#pragma once
// The keyboard, the pointer and the focus of one movie: what the host's events do to the
// stage (buttons change state and run their actions, clips get their mouse and key events,
// listeners of Key and Mouse hear of them, a dragged clip follows the pointer) and what
// scripts ask of them through avm1::InputHost.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>
#include <utility>

#include "player/avm1/input_host.h"
#include "player/avm1/vm.h"
#include "player/stage/damage.h"
#include "player/stage/stage.h"

namespace vantorel::player {

class Input final : public avm1::InputHost {
 public:
  // run_queued runs what the handlers queued on the stage (frame scripts of a goto, the
  // load events of new clips) before the next event is handled.
  Input(stage::Stage& stage, avm1::Vm& vm, std::function<void()> run_queued)
      : stage_(stage), vm_(vm), run_queued_(std::move(run_queued)) {}

  // The pointer in stage pixels.
  void pointer_move(double x, double y);
  // code: 1 for the primary button, which presses what it is over; 2 and 4 (the secondary
  // and middle buttons) are only keys that are down or not.
  void pointer_button(bool down, int code = 1);
  void key(int code, uint32_t character, bool down);
  void window_focus_lost();
  // Text typed, and the editing keys, for the text field that has the focus.
  enum class TextEdit : uint8_t { Backspace, Delete, Enter, Left, Right, Home, End, SelectAll, Copy, Cut, Paste };
  void text_input(uint32_t character);
  void text_edit(TextEdit edit);
  // What Paste puts into a field (the host's clipboard).
  void set_clipboard(std::string text) { clipboard_ = std::move(text); }
  // After each frame: what lies under a pointer that has not moved may have changed (a clip
  // came, went, was hidden or disabled), and rolls over or out as if it had moved.
  void frame_done();

  bool key_down(int code) override { return keys_down_.count(code) > 0; }
  bool key_toggled(int code) override;
  int last_key_code() override { return last_code_; }
  uint32_t last_key_character() override { return last_character_; }
  std::pair<double, double> pointer_in(avm1::ClipId clip) override;
  bool is_button(avm1::ClipId clip) override { return std::as_const(*this).is_button(clip); }
  void start_drag(avm1::ClipId clip, bool lock_center, std::optional<avm1::DragBounds> bounds) override;
  void stop_drag() override;
  avm1::ClipId drop_target(avm1::ClipId clip) override;
  avm1::ClipId focus() override;
  bool set_focus(avm1::ClipId clip) override;
  std::optional<bool> focus_rect(avm1::ClipId clip) override;
  void set_focus_rect(avm1::ClipId clip, std::optional<bool> shown) override;
  int selection_begin() override;
  int selection_end() override;
  int caret() override;
  void set_selection(int begin, int end) override;
  void hidden(avm1::ClipId clip) override;
  std::optional<int32_t> tab_index(avm1::ClipId clip) override;
  void set_tab_index(avm1::ClipId clip, std::optional<int32_t> index) override;
  // A selection index within the focused field's text; -1 when the focus is not a field.
  int clamped(size_t at);

  // A 2x3 map in twips, kept in doubles: scripts read the pointer to the twentieth of a pixel.
  struct Map {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Map operator*(const Map& first) const;
    Map inverse() const;
    void apply(double x, double y, double& ox, double& oy) const;
  };

 private:
  // The transitions of a button's (or a clip's) mouse state, as the SWF file format's button
  // conditions and the clip handlers name them.
  enum class Transition : uint8_t { RollOver, RollOut, Press, Release, ReleaseOutside, DragOver, DragOut };

  // The clip under the pointer that takes mouse events: a button, or a clip with a handler for
  // them (it takes them for everything inside it); 0 when none.
  avm1::ClipId target_at(const stage::Timeline& t, const Map& world) const;
  bool handles_mouse(const stage::Timeline& t) const;
  bool is_button(avm1::ClipId clip) const;
  // A button, or a clip with a handler of the mouse's transitions.
  bool acts_as_button(avm1::ClipId clip) const;
  // Hears of the pointer passing over with the button held though the press began elsewhere
  // (trackAsMenu, set by a script or in the button's definition).
  bool tracks_as_menu(avm1::ClipId clip) const;
  // What Selection.setFocus may give the focus to: a button, or a clip that handles the mouse
  // or has focusEnabled set (tabEnabled is for Tab only).
  bool focusable(avm1::ClipId clip) const;
  // The old focus hears onKillFocus, the new one onSetFocus, then Selection's listeners.
  void move_focus(avm1::ClipId clip);
  bool enabled(const stage::Timeline& t) const;
  bool inside(const stage::DisplayObject& obj, const Map& m) const;
  bool inside_button(const stage::DisplayObject& obj, const Map& m) const;
  // The clip's map from its own twips to the stage's.
  Map world(const stage::Timeline& t) const;
  // The deepest clip whose drawing lies under the pointer, other than skip and what it holds.
  avm1::ClipId clip_under(const stage::Timeline& t, const Map& world, avm1::ClipId skip) const;

  void fire(avm1::ClipId target, Transition tr);
  // Runs the transitions scripts' focus changes left for after them.
  void fire_later();
  // The shown state follows the pointer: over, down (pressed and over) or up.
  void show_state(avm1::ClipId target);
  // Every clip's onClipEvent of the event and its handler method, then the listeners of
  // broadcaster (Mouse, Key).
  void to_every_clip(uint32_t clip_event, std::string_view method);
  void broadcast(std::string_view broadcaster, std::string_view message);
  // The clips' onClipEvent(keyPress) for the key, then the first button with a keyPress
  // condition for it; true when a button took it.
  bool key_press_actions(int code, uint32_t character);
  // Tab moves the focus to the next object that takes it, Shift+Tab to the one before.
  void tab(bool backwards);
  // The pointer moving or pressed ends what Tab showed: the focus frame, and a button's roll
  // over (it rolls out).
  void end_key_focus();
  struct TabStop {
    avm1::ClipId clip = 0;
    std::optional<int32_t> index;  // tabIndex, when a script set one
    double top = 0, left = 0;     // where its drawing begins on the stage, in whole twips
  };
  std::optional<int32_t> tab_index(const avm1::Value& v) const;
  void tab_stops(const stage::Timeline& t, const Map& world, std::vector<TabStop>& out) const;
  // Where the clip's drawing lies on the stage, in twips; nullopt when it draws nothing.
  std::optional<stage::TwipsBox> stage_box(avm1::ClipId clip) const;
  // Tells the stage where to draw the focus frame: around the focus Tab gave, unless its
  // _focusrect (or the movie's) is false.
  void show_focus_frame();
  // The field's map from its own twips to the stage's; nullopt when it is not on the stage.
  std::optional<Map> field_world(const stage::TextField& f) const;
  // The topmost selectable text field under the pointer; 0 when none.
  avm1::ClipId field_at(const stage::Timeline& t, const Map& world) const;
  // The focused field when it takes typing (an input field); null otherwise.
  stage::TextField* editing() const;
  // Replaces the selection of the focused input field with text (restrict and maxChars
  // applied) and tells the field's listeners when that changed it.
  void replace_selection(const std::vector<uint32_t>& text);
  // A field that comes into focus has all its text selected (Tab, scripts) or the caret at
  // its end (the pointer).
  void select_all_of(avm1::ClipId field);
  // The placement a drag moves (a clip's or a text field's) and the timeline it lies in;
  // nulls when the clip cannot be dragged.
  struct Dragged {
    stage::Timeline* parent = nullptr;
    stage::Placement* place = nullptr;
  };
  Dragged dragged(avm1::ClipId clip) const;
  void follow_drag();
  void update_hover();
  // Runs the movie's reaction to one event under the scripts' budget.
  template <typename F>
  void handle(F f) {
    vm_.begin_frame();
    vm_.run_guarded([&] {
      f();
      fire_later();
    });
    if (run_queued_) run_queued_();
    show_focus_frame();
  }
  template <typename V>
  void forget_gone(std::unordered_map<avm1::ClipId, V>& per_clip);

  stage::Stage& stage_;
  avm1::Vm& vm_;
  std::function<void()> run_queued_;
  double x_ = 0, y_ = 0;  // the pointer, in stage twips
  bool pointer_seen_ = false;
  bool button_down_ = false;
  std::set<int> keys_down_;
  std::unordered_map<int, uint32_t> presses_;
  int last_code_ = 0;
  uint32_t last_character_ = 0;
  avm1::ClipId hovered_ = 0;
  avm1::ClipId pressed_ = 0;
  struct Drag {
    avm1::ClipId clip = 0;
    double dx = 0, dy = 0;  // from the pointer to the clip's origin, parent twips
    std::optional<avm1::DragBounds> bounds;
  };
  std::optional<Drag> drag_;
  std::unordered_map<avm1::ClipId, avm1::ClipId> drop_targets_;
  avm1::ClipId focus_ = 0;
  bool focus_by_key_ = false;  // the focus came with Tab (the pointer moving or pressed ends that)
  bool focus_rect_ = true;     // the movie's _focusrect
  std::unordered_map<avm1::ClipId, bool> focus_rects_;
  std::unordered_map<avm1::ClipId, int32_t> tab_indexes_;
  // The selection of the focused field, in characters; caret_ is the end that moves.
  size_t sel_begin_ = 0, sel_end_ = 0, caret_ = 0;
  bool moving_focus_ = false;  // onKillFocus, onSetFocus and Selection's listeners are running
  std::string clipboard_;
  std::vector<std::pair<avm1::ClipId, Transition>> later_;
};

}  // namespace vantorel::player
