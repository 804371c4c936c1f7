#pragma once
// A timeline and its display list: the movie's own, and one per sprite instance, each with its
// own frame counter. Frames run their control tags (PlaceObject, RemoveObject); at the end a
// timeline loops to its first frame, which rebuilds the display list as frame 1 has it while
// characters that stay at a depth keep their state (a sprite keeps playing).

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "player/render/filters/filter.h"
#include "player/codec/script_bitmap.h"
#include "player/render/geometry.h"
#include "player/stage/drawing.h"
#include "player/stage/library.h"
#include "player/stage/text_field.h"
#include "player/stage/video_object.h"
#include "player/swf/basic_types.h"
#include "player/swf/clip_actions.h"
#include "player/swf/tags.h"

namespace vantorel::player::stage {

class Timeline;
struct LoadedMovie;

// A place in a display list, as the SWF file format numbers them: a timeline's tags use 1 to
// 65535; scripts see depth - 16384 and reach far beyond in both directions, and a clip taken
// off the stage waits for its unload events at -depth - 1.
using Depth = int32_t;

// A sound tag a frame ran (StartSound, SoundStreamBlock), for the sound side to play once the
// frame is built: the timeline that ran it and its tag lists (where its stream's head is).
struct SoundCue {
  const Timeline* timeline = nullptr;
  const TimelineTags* tags = nullptr;
  const swf::Tag* tag = nullptr;
};

// A frame's actions waiting to run once the frame's display list is built: the timeline they
// belong to (by id: the timeline may be gone by then) and the bytes, which the movie owns.
// What a queued entry runs: its actions, or the handler function a script gave the clip for
// that event (onEnterFrame, onLoad, onUnload).
enum class ClipEvent : uint8_t { None, EnterFrame, Load, Unload, Construct };

struct FrameScript {
  uint64_t timeline = 0;
  std::span<const uint8_t> actions;   // run when event is None
  ClipEvent event = ClipEvent::None;
  bool unload = false;                // the actions of an onClipEvent(unload)
};

// A clip's onClipEvent handlers, parsed once from its PlaceObject (whose bytes the movie owns).
using ClipHandlers = std::shared_ptr<const std::vector<swf::ClipEventHandler>>;

// Shared by every timeline of one stage: the characters and the caps on what a movie may
// build (sprites placing themselves would otherwise nest without end).
struct StageContext {
  // First, so that it outlives the timelines the context keeps (their drawings give their
  // edges back to it).
  DrawingBudget drawing_budget;
  static constexpr int kMaxNesting = 64;
  static constexpr size_t kMaxObjects = 100000;
  // Objects one frame may create, counting those that replace others: a sprite that places
  // itself again and again over an occupied depth builds and throws away whole trees.
  static constexpr size_t kMaxCreatedPerFrame = 20000;

  // The stage's own movie's characters; a loaded movie's timelines use their movie's own.
  Library* library = nullptr;
  // What an empty clip plays: one frame of nothing.
  TimelineTags empty_clip{{std::span<const swf::Tag>()}, 1};
  size_t live_objects = 0;
  size_t created_this_frame = 0;
  // Sound tags run since the sound side last took them; later ones are dropped past the cap.
  static constexpr size_t kMaxSoundCues = 1024;
  std::vector<SoundCue> sound_cues;

  // Every live timeline by its id (ids are never reused), for scripts that name clips.
  std::unordered_map<uint64_t, Timeline*> timelines;
  // How many timelines have left it: a pointer kept from it is good while this stays.
  uint64_t timelines_gone = 0;
  // Every text field on the stage by its id, from the same count.
  std::unordered_map<uint64_t, TextField*> fields;
  // Every video character on the stage by its id, from the same count.
  std::unordered_map<uint64_t, VideoObject*> videos;
  uint64_t next_id = 1;
  // Frame scripts in the order they run: DoInitAction before the frame's DoAction, a parent's
  // before those of the children its frame places.
  std::vector<FrameScript> scripts;
  // What runs before the frame scripts, in this order: the frame's DoInitAction and the
  // initialize events of the clips its tags placed (in tag order), their construct events, then the enterFrame events of the
  // clips that were already there (children before parents). Unload events queue with the
  // frame scripts, in the order of the tags that removed their clips.
  std::vector<FrameScript> placement_events;
  std::vector<FrameScript> construct_events;
  std::vector<FrameScript> enter_frame_events;
  // Sprites taken off the stage this frame, kept until their unload events have run.
  std::vector<std::unique_ptr<Timeline>> unloaded;
  // The movie's SWF version (how its clip events are stored).
  int version = 0;
  // Sprites whose DoInitAction has run (once per movie), by the library that defines them.
  std::vector<std::pair<const Library*, uint16_t>> initialized;
  // Objects placed without a name are called instance1, instance2, ... in the order made.
  uint64_t next_instance = 1;
  // Whether scripts gave a clip (by timeline id) an onUnload handler; unset: none did.
  std::function<bool(uint64_t)> unload_watched;
  // Clips the timeline removed that wait, at their negative depth, for the next frame:
  // their parent's id and their depth there.
  std::vector<std::pair<uint64_t, Depth>> lingering;

  // Movies no timeline shows any more, kept until the next frame: scripts queued before
  // they were replaced may still point into their bytes.
  std::vector<std::shared_ptr<const LoadedMovie>> replaced_movies;

  bool may_create() const { return created_this_frame < kMaxCreatedPerFrame; }
};

// What a PlaceObject sets at a depth.
struct Placement {
  uint16_t character_id = 0;
  swf::Matrix matrix;
  swf::ColorTransform color;
  uint16_t ratio = 0;
  uint16_t clip_depth = 0;  // 0: not a mask
  std::string name;
  bool named = false;  // a name was given (even an empty one)
  bool visible = true;
  swf::BlendMode blend = swf::BlendMode::Normal;
  std::optional<swf::Rgba> opaque_background;  // PlaceObject3: a box of this colour behind it
  bool cache_as_bitmap = false;  // PlaceObject3: drawn as a bitmap on whole pixels
  // Parsed once when placed and shared by the copies a rebuild makes; null: no filters.
  std::shared_ptr<const std::vector<render::filters::Filter>> filters;
  ClipHandlers clip_events;  // null: none
  // A script set its matrix or colours (a position, scale, rotation, alpha, Color or
  // Transform): the timeline's later tags leave both as the script set them.
  bool script_transformed = false;
};

struct DisplayObject {
  Placement place;
  std::unique_ptr<Timeline> sprite;  // set for sprites, and buttons (their up state)
  std::unique_ptr<TextField> field;  // set for text fields
  std::unique_ptr<VideoObject> video;  // set for video characters
  // Placed during the frame being run: a new sprite shows its first frame and does not
  // advance until the next one.
  bool fresh = false;
  // Made by a script (createEmptyMovieClip, attachMovie, duplicateMovieClip) or moved by one
  // (swapDepths): the timeline's own tags never remove, move or replace it.
  bool dynamic = false;
  // Made by a script (not only moved by one): a jump back removes it from the timeline's
  // depths.
  bool scripted = false;
  // The frame (0-based) whose tags placed it: jumping back before it removes it.
  size_t place_frame = 0;
  // A BitmapData a script attached (attachBitmap): drawn one texel a pixel, smoothed when
  // asked, at whole pixels.
  std::shared_ptr<const codec::ScriptBitmap> bitmap;
  bool bitmap_smoothing = false;
};

class Timeline {
 public:
  // A timeline starts before its first frame: call enter_first_frame() to show frame 1.
  Timeline(const TimelineTags* tags, StageContext* context, int nesting, Timeline* parent = nullptr);
  ~Timeline();
  Timeline(const Timeline&) = delete;
  Timeline& operator=(const Timeline&) = delete;

  void enter_first_frame();
  // The next frame (looping at the end) of every clip on the stage below this timeline, then
  // of this one.
  void advance();
  // Shows frame index (0-based); backwards jumps rebuild from the first frame. Without
  // scripts the frame's DoAction does not run (its DoInitAction does).
  void goto_frame(size_t index, bool with_scripts = true);
  // A script's goto: frame is 1-based, and one the timeline does not have changes nothing.
  // Otherwise the timeline plays or stops as asked, then shows that frame.
  void goto_numbered(int frame, bool play, bool with_scripts);

  size_t current_frame() const { return current_; }
  size_t frame_count() const { return tags_ ? tags_->frames.size() : 0; }
  // What the timeline's tag declares, which scripts see.
  size_t declared_frames() const { return tags_ ? tags_->declared : 0; }
  // The length of the sprite's tags in its file; 0 for a movie's root and an empty clip.
  size_t sprite_bytes() const { return tags_ ? tags_->bytes : 0; }
  const std::map<Depth, DisplayObject>& display_list() const { return list_; }

  // What scripts see and do: a stopped timeline stays on its frame (its children still play).
  uint64_t id() const { return id_; }
  Timeline* parent() const { return parent_; }
  bool playing() const { return playing_; }
  // Taken off the stage; alive only until its unload events have run.
  bool retired() const { return retired_; }
  // Retired but still in its parent's list (at its negative depth) until the next frame, as
  // a clip the timeline removes while it has unload handlers waits.
  bool lingering() const { return lingering_; }
  // Made by a jump back only to be removed again (it was placed and removed after the
  // first frame): its placement events run all the same, then its unload handlers.
  bool remade_to_unload() const { return remade_to_unload_; }
  // Takes the lingering clips off the stage.
  static void drop_lingering(StageContext& context);
  void play() { playing_ = true; }
  void stop() { playing_ = false; }
  // The DoAction code of a frame (0-based), in tag order; empty past the last frame.
  std::vector<std::span<const uint8_t>> frame_actions(size_t index) const;
  // The first frame (0-based) labelled so, compared without case.
  std::optional<size_t> frame_of_label(std::string_view label) const;
  // The sprite placed under that instance name.
  Timeline* child_named(std::string_view name, bool case_sensitive) const;
  // The sprite (or this clip, for a named shape), the text field and the video of that
  // instance name.
  struct Named {
    Timeline* clip = nullptr;
    TextField* field = nullptr;
    VideoObject* video = nullptr;
  };
  Named named(std::string_view name, bool case_sensitive) const;
  // Tells the timeline that a child's instance name changed from outside (a script renamed
  // it), so that lookups by name see the new one.
  void names_changed() { names_dirty_ = true; }
  // This timeline's placement in its parent's display list (what it had when it was taken
  // off the stage, once retired), and the entry holding it. A root's is its own: scripts
  // move, scale and turn the whole movie with it.
  Placement* placement();
  const DisplayObject* display_object() const;
  // Where the parent holds it (where it waits for its unload events once retired).
  Depth depth() const { return depth_; }
  // Scripts' clips: a new clip of a sprite character (0: an empty clip) at depth, replacing
  // what is there, at its first frame; null when the stage is full or it is no sprite.
  Timeline* add_clip(Depth depth, const Placement& place);
  // Takes a child clip off the stage (its unload events follow); from SWF 6, one with an
  // unload handler waits at its negative depth for the next frame, as one its timeline removes.
  bool remove_clip(const Timeline* child);
  // Moves a child to another depth; what was there takes the child's old depth. Both belong
  // to scripts from then on.
  bool swap_child(const Timeline* child, Depth to);
  const DisplayObject* object_at(Depth depth) const;
  // The highest depth in use; nullopt when the list is empty.
  std::optional<Depth> highest_depth() const;
  // A script's bitmap at depth, replacing what is there; false when the stage is full.
  bool add_bitmap(uint16_t depth, std::shared_ptr<const codec::ScriptBitmap> bitmap, bool smoothing);
  // What scripts drew into this clip (the drawing API); null when they never did.
  const Drawing* drawing() const { return drawing_.get(); }
  Drawing& drawing_to_change() {
    if (!drawing_) drawing_ = std::make_unique<Drawing>(&context_->drawing_budget);
    return *drawing_;
  }
  // Text fields: by instance name, the entry holding one, and scripts' own (createTextField:
  // a field of that definition at depth, replacing what is there; null when the stage is full).
  TextField* field_named(std::string_view name, bool case_sensitive) const;
  DisplayObject* object_of(const TextField* field);
  std::optional<Depth> depth_of(const TextField* field) const;
  TextField* add_field(Depth depth, const Placement& place, const swf::DefineEditText& definition);
  bool remove_field(const TextField* field);
  // Video objects: by instance name, and the entry holding one.
  VideoObject* video_named(std::string_view name, bool case_sensitive) const;
  DisplayObject* object_of(const VideoObject* video);
  // The clip's onClipEvent handlers (null: none).
  const ClipHandlers& handlers() const { return handlers_; }

  // The characters this timeline shows (its movie's), and that movie's SWF version: the
  // stage's own movie, or the one loaded into it or into a clip above it.
  Library& library() const { return *library_; }
  int version() const { return version_; }
  // The loaded movie this timeline belongs to; null for the stage's own (loaded_movie.h).
  const LoadedMovie* loaded_movie() const { return movie_.get(); }
  const std::shared_ptr<const LoadedMovie>& loaded_movie_kept() const { return movie_; }
  // It shows a loaded movie itself (its main timeline), rather than being a clip inside one.
  bool shows_movie() const { return shows_movie_; }
  // Shows a loaded movie instead of what the timeline had (loaded_movie.cpp): its children
  // leave the stage (their unload events follow), its drawing goes, and the movie's first
  // frame shows on the next advance. The clip keeps its id, name, depth and placement.
  void show_movie(std::shared_ptr<const LoadedMovie> movie);
  // Shows nothing from now on (unloadMovie): children and drawing go, one empty frame plays.
  void clear_content();
  // A level taken off the stage: its unload events run, then it goes.
  static void leave_stage(std::unique_ptr<Timeline> level);

 private:
  // The parent's entry holding this clip (the parent must be there).
  const DisplayObject* slot_in_parent() const;
  // Runs a frame's control tags; with_scripts queues its actions too (a goto skips the
  // DoAction of the frames it passes, not their DoInitAction).
  void run_frame_tags(size_t index, bool with_scripts = true);
  void queue_scripts(size_t index);
  void queue_init_action(const swf::Tag& tag);
  void queue_sounds(size_t index);
  void place(const swf::PlaceObject& p);
  void remove(Depth depth);
  // This timeline's own next frame and enterFrame event.
  void advance_own();
  // Every clip below this timeline, at any depth.
  void collect_clips(std::vector<Timeline*>& out);
  void rebuild_to(size_t index, bool with_scripts = true);
  // Starts an object for a character: a sprite gets its own timeline at its first frame.
  DisplayObject make_object(const Placement& p, Depth depth);
  void erase(std::map<Depth, DisplayObject>::iterator it);
  // A clip with an unload handler taken off goes to wait at its negative depth for the next
  // frame (its unload events queued); false, and nothing done, for anything else.
  bool linger(std::map<Depth, DisplayObject>::iterator it);
  // Takes an object's sprite off the stage: its unload events are queued (children first)
  // and the timeline lives on until they have run.
  void retire(DisplayObject& obj);
  // The clip removed moves to its negative depth; the clips inside it keep theirs.
  void queue_unload(bool removed = true);
  // Queues the clip's onClipEvent handlers of one event.
  void queue_handlers(uint32_t event, std::vector<FrameScript>& to) const;
  // Whether the clip or a clip inside it has an unload handler.
  bool has_unload_handler() const;
  // The depths holding each instance name, by the name folded to lower case, lowest depth
  // first; built when first asked after a change.
  const std::vector<Depth>* depths_named(std::string_view name) const;
  void index_name(Depth depth, bool new_entry);

  const TimelineTags* tags_;
  StageContext* context_;
  int nesting_;
  Timeline* parent_;
  uint64_t id_;
  bool playing_ = true;
  size_t current_ = 0;
  bool entered_ = false;
  std::map<Depth, DisplayObject> list_;
  ClipHandlers handlers_;
  bool retired_ = false;
  bool lingering_ = false;
  bool remade_to_unload_ = false;
  Depth depth_ = 0;
  Placement kept_;  // the placement a retired clip had
  Placement root_place_;
  std::unique_ptr<Drawing> drawing_;
  Library* library_;
  int version_;
  std::shared_ptr<const LoadedMovie> movie_;  // kept alive while one of its timelines is
  bool shows_movie_ = false;
  // Every change to the list or to a name in it marks the index stale.
  mutable std::unordered_map<std::string, std::vector<Depth>> names_;
  mutable bool names_dirty_ = true;
};

}  // namespace vantorel::player::stage
