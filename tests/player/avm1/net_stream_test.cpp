// NetStream without a network: what a stream made on a connected NetConnection has that one
// made on nothing (or on a look-alike object) has not.
#include <gtest/gtest.h>

#include <bit>
#include <map>
#include <string>

#include "tests/player/avm1/script_fixture.h"

namespace vantorel::player::avm1 {
namespace {

// The stage is declared before the Vm that holds its address, so it is built first and destroyed
// last.
class NetStreamObject : public ::testing::Test {
 protected:
  testing::OneClipStage stage;
  Vm vm{8, &stage};

  Value construct(const char* cls, std::vector<Value> args = {}) { return vm.construct(vm.get(vm.global, cls), args); }
  Value call(const Value& self, const char* method, std::vector<Value> args = {}) {
    return vm.call(vm.get_member(self, method), self, args);
  }
  // Looks at the prototype's own properties, not at a stream: the class gains them as a side
  // effect of constructing a stream on a connection.
  bool proto_has(const char* name) {
    Object* proto = vm.get(vm.get(vm.global, "NetStream").as_object(), "prototype").as_object();
    return proto->own(vm.key(name));
  }
};

TEST_F(NetStreamObject, OnlyAStreamOnAConnectionTakesABufferTimeAndGivesItsProperties) {
  Object* look_alike = vm.new_object();
  vm.set(look_alike, "isConnected", Value::boolean(true));
  Value nc = construct("NetConnection");
  // These three must come before any stream on a connected object, because the prototype is shared
  // by the whole Vm and would already have its properties. nc is tried here unconnected and is the
  // same object that is connected below.
  for (Value on : {Value(), Value(look_alike), nc}) {
    Value s = construct("NetStream", {on});
    call(s, "setBufferTime", {Value(10)});
    EXPECT_TRUE(vm.get_member(s, "bufferTime").is_undefined()) << vm.to_string(on);
    EXPECT_FALSE(proto_has("currentFps")) << vm.to_string(on);
  }
  call(nc, "connect", {Value::null()});
  Value s = construct("NetStream", {nc});
  EXPECT_EQ(vm.to_string(vm.get_member(s, "bufferTime")), "0.1");
  call(s, "setBufferTime", {Value(10)});
  EXPECT_EQ(vm.to_string(vm.get_member(s, "bufferTime")), "10");
  // The string leaves the buffer time at 10; it is not converted to 5.
  call(s, "setBufferTime", {Value("5")});  // only a number
  EXPECT_EQ(vm.to_string(vm.get_member(s, "bufferTime")), "10");
  EXPECT_TRUE(proto_has("currentFps"));
  EXPECT_TRUE(proto_has("bufferTime"));
  EXPECT_EQ(vm.to_string(vm.get_member(s, "time")), "0");
}

// FLV files written here: a header, then tags of (type, time, body).
std::string be(uint64_t v, int n) {
  // Writes the lowest n bytes of v, highest first: be(20, 4) gives 00 00 00 14.
  std::string s;
  for (int i = n - 1; i >= 0; --i) s += static_cast<char>((v >> (8 * i)) & 0xff);
  return s;
}
std::string flv_tag(int type, uint32_t ms, const std::string& body) {
  // The time is split: its low 24 bits come first and its top 8 bits after them. The trailing
  // length counts the 11 header bytes (1 + 3 + 3 + 1 + 3) and the body, so a 9-byte video body
  // gives 20.
  return static_cast<char>(type) + be(body.size(), 3) + be(ms & 0xffffff, 3) + static_cast<char>(ms >> 24) +
         be(0, 3) + body + be(11 + body.size(), 4);
}
std::string flv(const std::string& tags) { return std::string("FLV\x01\x05", 5) + be(9, 4) + be(0, 4) + tags; }
std::string amf_string(const std::string& s) { return be(s.size(), 2) + s; }
// The leading zero is the type marker of a number, added as a char so that it does not end a C
// string. amf_string writes no marker, because property names have none; where a string is a
// value, the caller puts '\2' before it.
std::string amf_number(double d) { return '\0' + be(std::bit_cast<uint64_t>(d), 8); }
// The high half of the first byte tells a key frame (1) from one that depends on earlier frames
// (2).
std::string video(bool key) { return std::string(1, key ? '\x12' : '\x22') + std::string(8, '\0'); }

// Every file this host serves is in its map.
class FileStage : public testing::OneClipStage {
 public:
  MovieFiles* files() override { return &files_; }
  struct Files : MovieFiles {
    // std::less<> lets find take the string_view directly, without building a string.
    std::map<std::string, std::string, std::less<>> named;
    LoadedFile read(std::string_view url) override {
      auto it = named.find(url);
      if (it == named.end()) return {LoadedFile::Status::Missing, {}, "no such file"};
      return {LoadedFile::Status::Ok, it->second, ""};
    }
  } files_;
};

// The two recorders below are free functions with no fixture at hand, so they write through this
// pointer. It is valid only between SetUp and TearDown.
std::string* g_heard = nullptr;
Value record_status(Vm& vm, const CallInfo& call) {
  Object* info = call.arg(0).as_object();
  *g_heard += vm.to_string(vm.get(info, "code")) + "@" + vm.to_string(vm.get_member(call.this_value, "time")) + "\n";
  return Value();
}
Value record_metadata(Vm& vm, const CallInfo& call) {
  Object* info = call.arg(0).as_object();
  *g_heard += "meta " + vm.to_string(vm.get(info, "duration")) + " " + vm.to_string(vm.get(info, "name")) + " " +
              vm.to_string(vm.get(info, "list")) + " " + vm.to_string(vm.get(info, "empty")) + "\n";
  return Value();
}

class NetStreamPlayback : public ::testing::Test {
 protected:
  FileStage stage;
  Vm vm{8, &stage};
  std::string heard;
  Value stream;

  void SetUp() override {
    g_heard = &heard;
    Value nc = vm.construct(vm.get(vm.global, "NetConnection"), {});
    // The connection must be connected before the stream is made on it, or the stream would lack
    // its properties.
    vm.call(vm.get_member(nc, "connect"), nc, std::vector<Value>{Value::null()});
    stream = vm.construct(vm.get(vm.global, "NetStream"), std::vector<Value>{nc});
    vm.set(stream.as_object(), "onStatus", Value(vm.new_native(record_status)));
    vm.set(stream.as_object(), "onMetaData", Value(vm.new_native(record_metadata)));
  }
  void TearDown() override { g_heard = nullptr; }
  void call(const char* method, std::vector<Value> args = {}) { vm.call(vm.get_member(stream, method), stream, args); }
  // Frames of 100 ms: the movie's clock moves, then the deferred work runs.
  // A script's call runs in the frame after those before, once the clock has moved.
  void frames(int n, const char* method = nullptr, std::vector<Value> args = {}) {
    for (int i = 0; i < n; ++i) {
      vm.begin_frame();
      vm.run_timers(100);
      // The method is called in the first of the n frames only: frames(3, "pause") pauses once and
      // then lets two more frames pass, where a repeated call without an argument would toggle the
      // pause.
      if (method && i == 0) call(method, args);
      vm.run_deferred();
    }
  }
};

// onMetaData at 0, video frames every 100 ms to 400 ms, key frames at 0 and 200.
std::string square_flv() {
  // The array announces 3 entries but holds 4, closed by an empty name and the end marker 9. The
  // test expects "empty" to be heard as null, so the reader must go on to the end marker instead
  // of stopping at the count.
  std::string meta = std::string(1, '\2') + amf_string("onMetaData") + '\x08' + be(3, 4) + amf_string("duration") +
                     amf_number(0.4) + amf_string("name") + '\2' + amf_string("sq") + amf_string("list") +
                     '\x0a' + be(2, 4) + amf_number(1) + amf_number(2) + amf_string("empty") + '\5' +
                     amf_string("") + '\x09';
  std::string tags = flv_tag(18, 0, meta);
  // The frames at 0, 200 and 400 ms are key frames, those at 100 and 300 are not.
  for (int ms = 0; ms <= 400; ms += 100) tags += flv_tag(9, ms, video(ms % 200 == 0));
  return flv(tags);
}

TEST_F(NetStreamPlayback, StatusEventsAndScriptDataFollowTheStreamsTime) {
  stage.files_.named["square.flv"] = square_flv();
  call("play", {Value("square.flv")});
  EXPECT_EQ(heard, "");  // nothing before the frame's scripts end
  // The stream starts in this frame's deferred work, after the clock has moved, so its time is
  // still 0. The next three frames bring it to 0.3 without an event, and 0.4, the time of the last
  // tag, brings the three closing ones.
  frames(1);
  EXPECT_EQ(heard, "NetStream.Play.Start@0\nNetStream.Buffer.Full@0\nmeta 0.4 sq 1,2 null\n");
  heard.clear();
  frames(3);
  EXPECT_EQ(heard, "");
  frames(2);
  EXPECT_EQ(heard, "NetStream.Buffer.Flush@0.4\nNetStream.Play.Stop@0.4\nNetStream.Buffer.Empty@0.4\n");
  heard.clear();
  frames(3);
  EXPECT_EQ(heard, "");  // an ended stream is quiet
  EXPECT_EQ(vm.to_string(vm.get_member(stream, "bytesTotal")), std::to_string(square_flv().size()));
}

TEST_F(NetStreamPlayback, SeekGoesToAKeyFrameAndPauseHoldsTheTime) {
  stage.files_.named["square.flv"] = square_flv();
  call("play", {Value("square.flv")});
  frames(2);
  heard.clear();
  // Of the key frames at 0, 0.2 and 0.4, the last one not after 0.35 is chosen.
  frames(1, "seek", {Value(0.35)});  // the key frame at 200 ms
  EXPECT_EQ(heard, "NetStream.Seek.Notify@0.2\n");
  frames(3, "pause");
  EXPECT_EQ(vm.to_string(vm.get_member(stream, "time")), "0.2");
  // The clock has already moved when this call resumes the stream, so the time is still 0.2 at the
  // end of this frame and 0.3 after the next.
  frames(1, "pause", {Value::boolean(false)});
  frames(1);
  EXPECT_EQ(vm.to_string(vm.get_member(stream, "time")), "0.3");
  heard.clear();
  frames(1, "seek", {Value(-5)});  // before the start: the start, and onMetaData is not heard again
  EXPECT_EQ(heard, "NetStream.Seek.Notify@0\n");
  call("close");
  heard.clear();
  // Ten frames are a full second, well past the 0.4 seconds of the file, so a stream still running
  // would have been heard.
  frames(10);
  EXPECT_EQ(heard, "");
}

// Damaged and hostile files: each plays as far as it goes, or is not found; none reads past
// its end.
TEST_F(NetStreamPlayback, DamagedFilesPlayAsFarAsTheyGo) {
  const std::string good = flv_tag(9, 0, video(true)) + flv_tag(9, 100, video(false));
  std::string oversized = flv_tag(9, 200, video(false));
  // Byte 1 is the top byte of the three-byte size, so the tag claims 0x7f0009 = 8,323,081 bytes
  // and holds 9.
  oversized[1] = '\x7f';  // a size far past the end
  std::string bad_meta = std::string(1, '\2') + amf_string("onMetaData") + '\3' + amf_string("a") + '\x0a' +
                         be(0xffffffff, 4);  // an array of four billion values, cut short
  std::string deep = std::string(1, '\2') + amf_string("onMetaData");
  // Each level adds 4 bytes, about 400,000 in all, which still fits the tag's three-byte size. A
  // reader that recursed once per level without a limit could run out of stack here.
  for (int i = 0; i < 100000; ++i) deep += std::string(1, '\3') + amf_string("a");
  // Damaged script data costs only its own tag: no meta line is heard, yet the stream starts. A
  // file with a header and no tags starts and ends within one frame.
  struct Case {
    const char* name;
    std::string file;
    std::string heard_first_frame;
  } cases[] = {
      {"not an FLV file", "GIF89a....", "NetStream.Play.StreamNotFound@0\n"},
      {"missing", "", "NetStream.Play.StreamNotFound@0\n"},
      {"header only", flv(""), "NetStream.Play.Start@0\nNetStream.Buffer.Full@0\nNetStream.Buffer.Flush@0\n"
                               "NetStream.Play.Stop@0\nNetStream.Buffer.Empty@0\n"},
      {"header length past the end", std::string("FLV\x01\x05", 5) + be(1000, 4), "NetStream.Play.StreamNotFound@0\n"},
      {"a tag past the end", flv(good + oversized), "NetStream.Play.Start@0\nNetStream.Buffer.Full@0\n"},
      {"a cut-short tag", flv(good + flv_tag(9, 200, video(false)).substr(0, 12)),
       "NetStream.Play.Start@0\nNetStream.Buffer.Full@0\n"},
      {"damaged script data", flv(flv_tag(18, 0, bad_meta) + good), "NetStream.Play.Start@0\nNetStream.Buffer.Full@0\n"},
      {"deeply nested script data", flv(flv_tag(18, 0, deep) + good),
       "NetStream.Play.Start@0\nNetStream.Buffer.Full@0\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    heard.clear();
    // The comparison goes through string_view because == on two char pointers compares addresses.
    // The erase is needed since the cases share one file name and the one before left its file
    // there.
    if (std::string_view(c.name) != "missing") stage.files_.named["f.flv"] = c.file;
    else stage.files_.named.erase("f.flv");
    call("play", {Value("f.flv")});
    frames(1);
    EXPECT_EQ(heard, c.heard_first_frame);
    frames(5);  // the good tags play to their end
  }
}

}  // namespace
}  // namespace vantorel::player::avm1
