// Movies loaded into clips and levels: shown with their own characters a frame after the
// script asked, their scripts seeing their own paths, and hostile files ending in a note.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "player/movie_files.h"
#include "player/player.h"
#include "tests/player/stage/fixtures.h"
#include "tools/swfwriter/action_assembler.h"

namespace vantorel::player {
namespace {

namespace fs = std::filesystem;
using namespace stage::fixtures;

swf::Tag script(const std::string& source) {
  auto bytes = swfwriter::assemble_actions(source);
  EXPECT_TRUE(bytes) << bytes.error().message;
  return tag(swf::DoAction{bytes ? *bytes : swf::ByteVector{0}});
}

// loadMovie(url, target) and loadMovieNum(url, n) as the GetURL2 action makes them.
std::string load_movie(const std::string& url, const std::string& target) {
  return "push \"" + url + "\", \"" + target + "\"\nraw 9a 01 00 40\n";
}
std::string load_movie_num(const std::string& url, int level) {
  return "push \"" + url + "\", \"_level" + std::to_string(level) + "\"\nraw 9a 01 00 00\n";
}

struct Played {
  std::string trace;
  std::vector<std::string> notes;
  Frame frame;
};

Played play(const std::string& path, int frames) {
  Player player;
  player.load(path);
  EXPECT_EQ(player.notice(), "");
  player.play();
  Played run;
  for (int i = 0; i < frames; ++i) {
    player.step_frame();
    for (const auto& line : player.take_trace()) run.trace += line + "\n";
    for (auto& note : player.take_script_notes()) run.notes.push_back(std::move(note));
  }
  player.render(run.frame, 100, 100);
  return run;
}

// What a movie of the test folder reports as its _url: the file URL of the real file.
std::string url_of(const std::string& name) {
  return file_url_of(fs::absolute(fs::path(test_dir()) / name).lexically_normal().generic_string());
}

uint32_t pixel(const Frame& f, int x, int y) { return f.pixels[size_t(y) * size_t(f.width) + size_t(x)]; }

// A child movie whose shape 1 is a red square, 40 pixels from its origin, and whose first
// frame traces what its timeline sees.
swf::Movie child_movie() {
  return movie({solid_rect(1, 0, 0, 40, 40, rgb(255, 0, 0)), place(1, 1),
                script("push \"child \", \"this\"\ngetVariable\nadd2\npush \" \"\nadd2\npush \"_root\"\ngetVariable\nadd2\n"
                       "push \" \"\nadd2\npush \"kept\"\ngetVariable\nadd2\npush \" \"\nadd2\npush \"this\"\ngetVariable\n"
                       "push \"_url\"\ngetMember\nadd2\ntrace\nstop"),
                show_frame()});
}

TEST(LoadedMovies, ShownInTheirClipAndLevelWithTheirOwnCharacters) {
  fs::create_directories(fs::path(test_dir()) / "shown");
  write_file("shown/child.swf", child_movie());
  // The parent's own shape 1 is a blue square at the same place: the child's must not take it.
  std::string first =
      "push 5, \"holder\", 2, \"_root\"\ngetVariable\npush \"createEmptyMovieClip\"\ncallMethod\npop\n"
      "push \"holder\"\ngetVariable\npush \"_x\", 50\nsetMember\n"
      "push \"holder\"\ngetVariable\npush \"kept\", \"yes\"\nsetMember\n" +
      load_movie("child.swf", "holder") + load_movie_num("child.swf", 1) + "push \"asked\"\ntrace\n";
  std::string third =
      "push \"holder\"\ngetVariable\npush \"_name\"\ngetMember\npush \" \"\nadd2\n"
      "push 0, \"holder\"\ngetVariable\npush \"getDepth\"\ncallMethod\nadd2\npush \" \"\nadd2\n"
      "push \"holder\"\ngetVariable\npush \"_x\"\ngetMember\nadd2\ntrace\n"
      "push \"_level1\"\ngetVariable\ntypeOf\ntrace\nstop";
  std::string path = write_file("shown/main.swf",
                                movie({solid_rect(1, 0, 0, 40, 40, rgb(0, 0, 255)), place(1, 1), script(first),
                                       show_frame(), script("push \"frame 2\"\ntrace"), show_frame(),
                                       script(third), show_frame()}));
  Played run = play(path, 3);
  EXPECT_EQ(run.trace,
            // A clip's frame runs before its parent's; level 1 after level 0.
            "asked\n"
            "child _level0.holder _level0 undefined " + url_of("shown/child.swf") + "\n"
            "frame 2\n"
            "child _level1 _level1 undefined " + url_of("shown/child.swf") + "\n"
            "holder 5 50\nmovieclip\n");
  EXPECT_EQ(pixel(run.frame, 20, 20), 0xffff0000u);  // level 1, over the parent's blue
  EXPECT_EQ(pixel(run.frame, 70, 20), 0xffff0000u);  // in the clip, moved with it
  EXPECT_EQ(pixel(run.frame, 20, 70), 0xffffffffu);
}

// The variables of a load's query are the loaded movie's root variables, decoded, in place of
// those scripts gave the clip; a fragment is no part of them.
TEST(LoadedMovies, QueryVariablesBecomeTheRootsOwn) {
  fs::create_directories(fs::path(test_dir()) / "query");
  write_file("query/vars.swf",
             movie({script("push \"kept\"\ngetVariable\npush \" \"\nadd2\npush \"b\"\ngetVariable\nadd2\n"
                           "push \" \"\nadd2\npush \"old\"\ngetVariable\nadd2\ntrace\nstop"),
                    show_frame()}));
  std::string first =
      "push 5, \"holder\", 2, \"_root\"\ngetVariable\npush \"createEmptyMovieClip\"\ncallMethod\npop\n"
      "push \"holder\"\ngetVariable\npush \"old\", \"yes\"\nsetMember\n" +
      load_movie("vars.swf?kept=a%26b+c&b=http%3A%2F%2Fx%2F#frag", "holder") +
      load_movie_num("vars.swf?b=2", 1);
  std::string path = write_file("query/main.swf", movie({script(first), show_frame(), show_frame()}));
  EXPECT_EQ(play(path, 2).trace, "a&b c http://x/ undefined\nundefined 2 undefined\n");
}

// A clip that locks its root is _root to the movie loaded into it; unloading empties the
// clip (its onUnload runs) and takes the level away, each once the frame's scripts have run.
TEST(LoadedMovies, LockedRootsAndUnloading) {
  fs::create_directories(fs::path(test_dir()) / "unload");
  write_file("unload/child.swf", child_movie());
  std::string first =
      "push 5, \"holder\", 2, \"_root\"\ngetVariable\npush \"createEmptyMovieClip\"\ncallMethod\npop\n"
      "push \"holder\"\ngetVariable\npush \"_lockroot\", true\nsetMember\n" +
      load_movie("child.swf", "holder") + load_movie_num("child.swf", 1);
  std::string third =
      "push \"holder\"\ngetVariable\npush \"onUnload\"\nfunction ()\npush \"unloaded\"\ntrace\nend\nsetMember\n" +
      load_movie("", "holder") + load_movie_num("", 1) +
      "push \"_level1\"\ngetVariable\ntypeOf\ntrace\n";
  std::string fourth =
      "push \"holder\"\ngetVariable\ntypeOf\ntrace\npush \"_level1\"\ngetVariable\ntypeOf\ntrace\nstop";
  std::string path = write_file("unload/main.swf", movie({script(first), show_frame(), show_frame(), script(third),
                                                          show_frame(), script(fourth), show_frame()}));
  Played run = play(path, 5);
  EXPECT_EQ(run.trace,
            "child _level0.holder _level0.holder undefined " + url_of("unload/child.swf") + "\n"
            "child _level1 _level1 undefined " + url_of("unload/child.swf") + "\n"
            "movieclip\nunloaded\nmovieclip\nundefined\n");
  EXPECT_EQ(pixel(run.frame, 20, 20), 0xffffffffu);
}

// A level's root is at depth n - 16384: swapDepths moves it to another level. "_level" alone
// is level 0 from any clip.
TEST(LoadedMovies, LevelRootsMoveBySwapDepths) {
  fs::create_directories(fs::path(test_dir()) / "swap");
  write_file("swap/child.swf", movie({script("stop"), show_frame()}));
  std::string second =
      "push 0, \"_level5\"\ngetVariable\npush \"getDepth\"\ncallMethod\ntrace\n"
      "push 10, 1, \"_level5\"\ngetVariable\npush \"swapDepths\"\ncallMethod\npop\n"
      "push \"_level5\"\ngetVariable\ntypeOf\ntrace\n"
      "push \"_level16394\"\ngetVariable\npush \"_target\"\ngetMember\ntrace\n"
      "push 0, \"_level16394\"\ngetVariable\npush \"getDepth\"\ncallMethod\ntrace\n"
      "push \"_level16394\"\ngetVariable\npush \"_level\"\ngetMember\ntrace\nstop";
  std::string path = write_file("swap/main.swf", movie({script(load_movie_num("child.swf", 5)), show_frame(),
                                                        script(second), show_frame()}));
  EXPECT_EQ(play(path, 2).trace, "-16379\nundefined\n_level16394\n10\n_level0\n");
}

// A movie that replaces level 0 has a root of no name, whatever a script named the old one.
TEST(LoadedMovies, AMovieReplacingLevel0HasARootOfNoName) {
  fs::create_directories(fs::path(test_dir()) / "rename");
  write_file("rename/child.swf",
             movie({script("push \"[\", \"_root\"\ngetVariable\npush \"_name\"\ngetMember\nadd2\npush \"]\"\nadd2\n"
                           "trace\nstop"),
                    show_frame()}));
  std::string first = "push \"_root\"\ngetVariable\npush \"_name\", \"old\"\nsetMember\n" +
                      load_movie_num("child.swf", 0);
  std::string path = write_file("rename/main.swf", movie({script(first), show_frame(), show_frame()}));
  EXPECT_EQ(play(path, 2).trace, "[]\n");
}

// A SWF 6 movie loaded by a SWF 10 one reads undefined as SWF 6 does, in its frames and in
// its functions called from the other movie; a function of it outlives its unloading.
TEST(LoadedMovies, RunByTheirOwnVersionAndOutliveTheirUnloading) {
  fs::create_directories(fs::path(test_dir()) / "versions");
  swf::Movie child = movie({script("push \"[\", \"nothing\"\ngetVariable\nadd2\npush \"]\"\nadd2\ntrace\n"
                                  "push \"_global\"\ngetVariable\npush \"f\"\nfunction ()\n"
                                  "push \"f [\", \"nothing\"\ngetVariable\nadd2\npush \"]\"\nadd2\ntrace\nend\nsetMember\nstop"),
                           show_frame()});
  child.header.version = 6;
  write_file("versions/child.swf", child);
  std::string call_f = "push 0, \"f\"\ncallFunction\npop\n";
  std::string path = write_file(
      "versions/main.swf",
      movie({script(load_movie_num("child.swf", 1)), show_frame(), show_frame(),
             script(call_f + "push \"[\", \"nothing\"\ngetVariable\nadd2\npush \"]\"\nadd2\ntrace\n" +
                    load_movie_num("", 1)),
             show_frame(), show_frame(), script(call_f + "stop"), show_frame()}));
  Played run = play(path, 6);
  EXPECT_EQ(run.trace, "[]\nf []\n[undefined]\nf []\n");
}

// A clip that a picture was loaded into holds no movie: getSWFVersion says -1 there, while
// the root keeps its own version.
TEST(LoadedMovies, AClipShowingAPictureHasNoVersion) {
  fs::path folder = fs::path(test_dir()) / "picture";
  fs::create_directories(folder);
  // A one-pixel GIF.
  static const unsigned char kGif[] = {
      0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00,
      0x00, 0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};
  std::ofstream(folder / "dot.gif", std::ios::binary).write(reinterpret_cast<const char*>(kGif), sizeof kGif);
  std::string versions = "push 0, \"m\"\ngetVariable\npush \"getSWFVersion\"\ncallMethod\ntrace\n"
                         "push 0, \"_root\"\ngetVariable\npush \"getSWFVersion\"\ncallMethod\ntrace\n";
  std::string first = "push 1, \"m\", 2, \"_root\"\ngetVariable\npush \"createEmptyMovieClip\"\ncallMethod\npop\n" +
                      versions + load_movie("dot.gif", "m");
  swf::Movie main = movie({script(first), show_frame(), show_frame(), script(versions + "stop"), show_frame()});
  main.header.version = 8;
  std::string path = write_file("picture/main.swf", main);
  Played run = play(path, 3);
  EXPECT_EQ(run.trace, "8\n8\n-1\n8\n");
}

// Files that are no movie, or a movie that loads itself into itself without end: each ends
// with the stage still playing and a note, never a crash or a hang.
TEST(LoadedMovies, HostileFilesEndWithANote) {
  fs::path folder = fs::path(test_dir()) / "hostile";
  fs::create_directories(folder);
  std::string child = write_file("hostile/whole.swf", child_movie());
  std::ifstream in(child, std::ios::binary);
  std::string whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::ofstream(folder / "truncated.swf", std::ios::binary) << whole.substr(0, whole.size() / 2);
  std::ofstream(folder / "header.swf", std::ios::binary) << "FWS\x0a\xff\xff\xff\x7f";
  std::ofstream(folder / "noise.swf", std::ios::binary) << "no movie at all";
  // Each frame, self.swf makes a clip in its root and loads itself into it: every copy nests
  // one deeper.
  std::string again = "push 1, \"c\", 2, \"this\"\ngetVariable\npush \"createEmptyMovieClip\"\ncallMethod\npop\n"
                      "push \"self.swf\", \"c\"\nraw 9a 01 00 40\nstop";
  write_file("hostile/self.swf", movie({script(again), show_frame()}));
  struct Case {
    const char* file;
    const char* note;  // part of a note the load leaves
  } cases[] = {
      {"header.swf", "damaged movie"},
      {"noise.swf", "neither a movie nor a picture"},
      {"self.swf", "not loaded: self.swf"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    std::string source = "push 1, \"m\", 2, \"_root\"\ngetVariable\npush \"createEmptyMovieClip\"\ncallMethod\npop\n" +
                         load_movie(c.file, "m") + load_movie("truncated.swf", "_level3") + "stop";
    std::string path = write_file("hostile/main.swf", movie({script(source), show_frame(), show_frame()}));
    Played run = play(path, 120);
    bool noted = false;
    for (const auto& note : run.notes) noted = noted || note.find(c.note) != std::string::npos;
    EXPECT_TRUE(noted) << testing::PrintToString(run.notes);
  }
}

}  // namespace
}  // namespace vantorel::player
