// Files a movie loads: only those beside it, each bounded in size, arriving after the script
// that asked for them; what is refused fires the callbacks of a missing file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "player/movie_files.h"
#include "player/player.h"
#include "tests/player/avm1/script_fixture.h"
#include "tests/player/stage/fixtures.h"
#include "tools/swfwriter/action_assembler.h"

namespace vantorel::player {
namespace {

namespace fs = std::filesystem;
using Status = avm1::LoadedFile::Status;
using namespace stage::fixtures;

// The parent folders are made first, so a caller can name a nested file such as sub/deep.txt.
// Binary mode keeps bytes like a byte-order mark as given, and the temporary stream closes at the
// end of the statement, so the file can be read at once.
void write_text(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// test_dir()/name: a movie's folder holding data.txt, sub/deep.txt, a link to data.txt and a
// link out of the folder; beside it, outside.txt.
fs::path movie_folder(const std::string& name) {
  fs::path top = fs::path(test_dir()) / name;
  fs::path folder = top / "movie";
  write_text(folder / "data.txt", "a=1");
  write_text(folder / "sub" / "deep.txt", "deep");
  write_text(top / "outside.txt", "secret");
  // A link's relative target is resolved from the folder that holds the link: data.txt stays
  // inside movie, ../outside.txt lands one folder up. create_symlink throws if the link already
  // exists, so two tests must not share a name.
  fs::create_symlink("data.txt", folder / "inside_link.txt");
  fs::create_symlink("../outside.txt", folder / "outside_link.txt");
  // A URL through this link leaves the folder without any ".." in its text, so up/outside.txt can
  // be told from an inner file only by following links to the real path.
  fs::create_symlink("..", folder / "up");
  return folder;
}

TEST(MovieFiles, OnlyFilesOfTheMoviesFolder) {
  fs::path folder = movie_folder("targets");
  MovieFolderFiles files(folder.string(), 0, false);
  // Missing is for a path that stays in the folder but has no file to read; Refused is for one
  // that leads out or is written in a form not accepted. A plain URL with ".." is refused by its
  // text, even where sub/../data.txt would end up inside. A file URL is judged by where its path
  // leads, after decoding: d%65ep.txt is deep.txt, and the scheme's case does not matter.
  struct Case {
    std::string url;
    Status status;
    const char* bytes;
  } cases[] = {
      {"data.txt", Status::Ok, "a=1"},
      {"sub/deep.txt", Status::Ok, "deep"},
      {"data.txt?x=1&y=2", Status::Ok, "a=1"},
      {"inside_link.txt", Status::Ok, "a=1"},
      {"missing.txt", Status::Missing, ""},
      {"sub", Status::Missing, ""},  // a folder is no file
      {"../outside.txt", Status::Refused, ""},
      {"sub/../data.txt", Status::Refused, ""},
      {(folder.parent_path() / "outside.txt").string(), Status::Refused, ""},
      {(folder / "data.txt").string(), Status::Refused, ""},  // absolute, even inside
      {"outside_link.txt", Status::Refused, ""},
      {"up/outside.txt", Status::Refused, ""},
      {"sub\\deep.txt", Status::Refused, ""},
      {"http://example.com/data.txt", Status::Refused, ""},
      {"https:data.txt", Status::Refused, ""},
      {"file:///etc/passwd", Status::Refused, ""},
      // A file URL is a file of the folder when its path lies inside it.
      {"file://" + (folder / "data.txt").string() + "?x=1", Status::Ok, "a=1"},
      {"FILE://localhost" + (folder / "sub" / "d%65ep.txt").string(), Status::Ok, "deep"},
      {"file://" + (folder / "sub" / ".." / ".." / "outside.txt").string(), Status::Refused, ""},
      {"file://" + (folder / "outside_link.txt").string(), Status::Refused, ""},
      {"file://" + (folder / "missing.txt").string(), Status::Missing, ""},
      {"file://relative/data.txt", Status::Refused, ""},
      {"file:data.txt", Status::Refused, ""},
      {"ftp://example.com/x", Status::Refused, ""},
      {"", Status::Refused, ""},
  };
  for (const Case& c : cases) {
    avm1::LoadedFile f = files.read(c.url);
    EXPECT_EQ(f.status, c.status) << c.url << ": " << f.why;
    EXPECT_EQ(f.bytes, c.bytes) << c.url;
    // A reason must be given exactly when the read did not succeed, so Missing needs one as much
    // as Refused does.
    EXPECT_EQ(f.why.empty(), c.status == Status::Ok) << c.url;
  }
  // An empty folder name means that there is no folder to read from: the answer is Refused, not a
  // lookup in the working directory.
  MovieFolderFiles none("", 0, false);
  EXPECT_EQ(none.read("data.txt").status, Status::Refused);
}

// A movie's own URL and those of the files it loads, as its clips report them.
TEST(MovieFiles, UrlsOfLoadedFiles) {
  // A relative URL takes the place of whatever follows the last slash of the base's path, and the
  // base's query has to be cut off before that slash is sought. In a.swf?x=1/2 the last slash of
  // the whole text is inside the query, and cutting there would keep "a.swf?x=1/" in the result. A
  // URL with its own scheme stands as it is, as does any URL beside an empty base.
  const struct {
    const char* base;
    const char* url;
    const char* whole;
  } cases[] = {
      {"file:///test.swf", "child.swf", "file:///child.swf"},
      {"file:///home/me/a.swf?x=1/2", "sub/b.swf?y=1", "file:///home/me/sub/b.swf?y=1"},
      {"file:///home/me/a.swf", "file:///elsewhere/c.swf", "file:///elsewhere/c.swf"},
      {"file:///home/me/a.swf", "http://x/y.swf", "http://x/y.swf"},
      {"", "child.swf", "child.swf"},
  };
  for (const auto& c : cases) EXPECT_EQ(url_beside(c.base, c.url), c.whole) << c.base << " " << c.url;
  // Space, %, # and ? are escaped because in a URL they would end the path or be read as an
  // escape, while slashes and the drive's colon stay. Text outside ASCII is escaped byte by byte,
  // so the two UTF-8 bytes c3 a9 become %C3%A9. A relative path has no file URL and gives an empty
  // string.
  EXPECT_EQ(file_url_of("/home/me/a b%#?.swf"), "file:///home/me/a%20b%25%23%3F.swf");
  EXPECT_EQ(file_url_of("C:/Users/me/\xc3\xa9.swf"), "file:///C:/Users/me/%C3%A9.swf");
  EXPECT_EQ(file_url_of("relative/a.swf"), "");
}

TEST(MovieFiles, EachFileIsBounded) {
  fs::path folder = fs::path(test_dir()) / "sizes";
  fs::create_directories(folder);
  // One byte creates the file and resize_file stretches it to the wanted size, so no large buffer
  // has to be written. The stream must be closed before the resize, which the end of its statement
  // sees to.
  auto sparse = [&](const char* name, size_t size) {
    std::ofstream(folder / name).put('x');
    fs::resize_file(folder / name, size);
  };
  // The limit is inclusive: a file of exactly kMaxFile bytes is read whole, and one byte more
  // gives TooLarge.
  sparse("big.bin", MovieFolderFiles::kMaxFile + 1);
  sparse("most.bin", MovieFolderFiles::kMaxFile);
  MovieFolderFiles files(folder.string(), 0, false);
  EXPECT_EQ(files.read("big.bin").status, Status::TooLarge);
  EXPECT_EQ(files.read("most.bin").bytes.size(), MovieFolderFiles::kMaxFile);
}

// Every file of this host is 15 MiB.
class BigFilesStage : public avm1::testing::OneClipStage {
 public:
  avm1::MovieFiles* files() override { return &files_; }

 private:
  // The URL is ignored, so any name a script asks for yields the same 15 * 1,048,576 = 15,728,640
  // bytes and only the loads' total size is under test.
  struct BigFiles : avm1::MovieFiles {
    avm1::LoadedFile read(std::string_view) override {
      return {Status::Ok, std::string(size_t{15} << 20, 'a'), ""};
    }
  } files_;
};

TEST(MovieLoads, WhatIsOnItsWayAtOnceIsBounded) {
  BigFilesStage stage;
  avm1::Vm vm(8, &stage);
  std::string traced;
  vm.on_trace = [&](const std::string& line) { traced += line + "\n"; };
  // Five loads of 15 MiB in one frame: four fit in what may wait at once, the fifth comes as
  // nothing; each onData traces what its data's type is.
  std::string source;
  // Each pass makes an XML object x0 to x4 and gives it its onData handler before calling load, so
  // the handler is in place when the data comes. The handler gets the raw text, or undefined when
  // there is none.
  for (int i = 0; i < 5; ++i) {
    std::string x = "\"x" + std::to_string(i) + "\"";
    source += "push " + x + ", 0, \"XML\"\nnewObject\ndefineLocal\npush " + x +
              "\ngetVariable\npush \"onData\"\nfunction (src)\npush \"src\"\ngetVariable\ntypeOf\ntrace\nend\n"
              "setMember\npush \"f\", 1, " + x + "\ngetVariable\npush \"load\"\ncallMethod\npop\n";
  }
  auto actions = swfwriter::assemble_actions(source);
  ASSERT_TRUE(actions) << actions.error().message;
  // The order is that of a player's frame: the script runs to its end with nothing delivered, then
  // run_deferred hands out the results in the order they were asked for. Four loads make 60 MiB
  // and five make 75, so the bound on waiting data must lie at or above the first and below the
  // second.
  vm.begin_frame();
  vm.run_script(1, *actions);
  EXPECT_EQ(traced, "");
  vm.run_deferred();
  EXPECT_EQ(traced, "string\nstring\nstring\nstring\nundefined\n");
}

// EXPECT rather than ASSERT, because an ASSERT cannot be used in a function that returns a value.
// A failed assembly is reported and ByteVector{0} used instead, so the empty result is never
// dereferenced.
swf::Tag script(const char* source) {
  auto bytes = swfwriter::assemble_actions(source);
  EXPECT_TRUE(bytes) << bytes.error().message;
  return tag(swf::DoAction{bytes ? *bytes : swf::ByteVector{0}});
}

std::string play(const std::string& path, int frames) {
  Player player;
  player.load(path);
  EXPECT_EQ(player.notice(), "");
  player.play();
  std::string out;
  // The trace is taken after every step, which keeps the lines in frame order.
  for (int i = 0; i < frames; ++i) {
    player.step_frame();
    for (const auto& line : player.take_trace()) out += line + "\n";
  }
  return out;
}

// x = new CLASS(); x.onLoad = function (ok) { trace(NAME + ok + this.SHOW); }; x.load(URL)
std::string load_into(const char* var, const char* cls, const char* url, const char* show) {
  // show runs with the loaded object on top of the stack and must leave one value in its place,
  // since add2 joins that value to the text. An empty show leaves the object itself, which for XML
  // adds its markup.
  return std::string("push \"") + var + "\", 0, \"" + cls + "\"\nnewObject\ndefineLocal\n" +
         "push \"" + var + "\"\ngetVariable\npush \"onLoad\"\nfunction (ok)\n" +
         "push \"" + var + " \", \"ok\"\ngetVariable\nadd2\npush \" \"\nadd2\npush \"this\"\ngetVariable\n" + show + "add2\ntrace\n" +
         "end\nsetMember\npush \"" + url + "\", 1, \"" + var + "\"\ngetVariable\npush \"load\"\ncallMethod\ntrace\n";
}

TEST(MovieLoads, DataArrivesAfterTheScriptAndRefusalsLookMissing) {
  fs::path folder = movie_folder("movie_loads");
  write_text(folder / "doc.xml", "\xef\xbb\xbf<a b=\"1\">hi</a>");
  write_text(folder / "vars.txt", "first=one&second=two+words%21");
  // The literal is split because a and b are hex digits: written together, the \xbf escape would
  // swallow them. The file is 3 bytes of mark and 3 of text, hence the 6 that getBytesTotal
  // reports.
  write_text(folder / "marked.txt", "\xef\xbb\xbf" "a=b");
  std::string source = load_into("x", "XML", "doc.xml", "") +
                       load_into("v", "LoadVars", "vars.txt", "push \"second\"\ngetMember\n") +
                       load_into("refused", "XML", "../outside.txt", "") +
                       load_into("web", "LoadVars", "http://example.com/vars.txt", "push \"second\"\ngetMember\n") +
                       // The byte-order mark is not in the text but counts in the file's length.
                       load_into("m", "LoadVars", "marked.txt", "push 0\nstackSwap\npush \"getBytesTotal\"\ncallMethod\n") +
                       "push \"asked\"\ntrace\nstop";
  std::string path = (folder / "main.swf").string();
  write_file("movie_loads/movie/main.swf", movie({script(source.c_str()), show_frame(), show_frame()}));
  // The five loads return true, the refused ones too, so a script learns of a refusal only through
  // onLoad(false), as for a file that is not there. The callbacks follow "asked" in the order of
  // the loads. In vars.txt the + turns into a space and %21 into an exclamation mark.
  EXPECT_EQ(play(path, 2),
            "true\ntrue\ntrue\ntrue\ntrue\nasked\n"
            "x true <a b=\"1\">hi</a>\n"
            "v true two words!\n"
            "refused false \n"
            "web false undefined\n"
            "m true 6\n");
}

TEST(MovieLoads, LoaderAndVariablesIntoClips) {
  fs::path folder = movie_folder("clip_loads");
  write_text(folder / "vars.txt", "greeting=hello");
  // greeting is read twice: at the end of the asking script, where it is still undefined, and in
  // the next frame, where it is hello. loadClip returns true even for a file that is not there;
  // the failure comes later through onLoadError.
  const char* source =
      // loadVariables("vars.txt", "_root") as GetURL2 with the variables flag.
      "push \"vars.txt\", \"_root\"\nraw 9a 01 00 c0\n"
      "push \"m\", 0, \"MovieClipLoader\"\nnewObject\ndefineLocal\n"
      "push \"m\"\ngetVariable\npush \"onLoadError\"\nfunction (t, why)\n"
      "push \"error \", \"why\"\ngetVariable\nadd2\ntrace\nend\nsetMember\n"
      "push \"_root\"\ngetVariable\npush \"missing.swf\", 2, \"m\"\ngetVariable\npush \"loadClip\"\ncallMethod\ntrace\n"
      "push \"greeting\"\ngetVariable\ntrace";
  write_file("clip_loads/movie/main.swf",
             movie({script(source), show_frame(),
                    script("push \"greeting\"\ngetVariable\ntrace\nstop"), show_frame()}));
  EXPECT_EQ(play((folder / "main.swf").string(), 2), "true\nundefined\nerror URLNotFound\nhello\n");
}

// loader.EVENT = function (target) { trace(WORD + " " + target._name); }
std::string handler(const char* loader, const char* event, const char* word) {
  return std::string("push \"") + loader + "\"\ngetVariable\npush \"" + event + "\"\nfunction (t)\npush \"" + word +
         " \", \"t\"\ngetVariable\npush \"_name\"\ngetMember\nadd2\ntrace\nend\nsetMember\n";
}

// loader = new MovieClipLoader() with a handler of each event; loader.loadClip(URL,
// _root.createEmptyMovieClip(CLIP, DEPTH)).
std::string loader_into(const char* loader, const char* clip, int depth, const char* url) {
  std::string s = std::string("push \"") + loader + "\", 0, \"MovieClipLoader\"\nnewObject\ndefineLocal\n";
  // All five handlers are set before loadClip is called, so the trace shows the full order of
  // events and also which ones a load does not get.
  s += handler(loader, "onLoadStart", "start") + handler(loader, "onLoadProgress", "progress") +
       handler(loader, "onLoadComplete", "complete") + handler(loader, "onLoadInit", "init") +
       handler(loader, "onLoadError", "error");
  // The clip that createEmptyMovieClip returns stays on the stack and becomes loadClip's second
  // argument. Each caller needs its own depth, since a clip made at an occupied depth replaces the
  // one there.
  s += "push " + std::to_string(depth) + ", \"" + clip + "\", 2, \"_root\"\ngetVariable\npush \"createEmptyMovieClip\"\n"
       "callMethod\npush \"" + url + "\", 2, \"" + loader + "\"\ngetVariable\npush \"loadClip\"\ncallMethod\npop\n";
  return s;
}

TEST(MovieLoads, LoaderEventsComeInFlashsOrder) {
  fs::path folder = movie_folder("loader_events");
  write_text(folder / "child.swf", "not drawn, but it is there");
  std::string source = loader_into("m", "a", 1, "child.swf") + loader_into("u", "b", 2, "child.swf") +
                       loader_into("x", "c", 3, "../outside.txt") +
                       // u's clip is unloaded before its file arrives.
                       "push \"_root\"\ngetVariable\npush \"b\"\ngetMember\npush 1, \"u\"\ngetVariable\n"
                       "push \"unloadClip\"\ncallMethod\npop\npush \"asked\"\ntrace\n";
  write_file("loader_events/movie/main.swf",
             movie({script(source.c_str()), show_frame(), script("push \"frame 2\"\ntrace"), show_frame(),
                    script("push \"frame 3\"\ntrace\nstop"), show_frame()}));
  // Clip a gets the full set, with init held back until the next frame's script has run. Clip b,
  // unloaded in the asking script, gets no further than start, and c, whose file is refused, gets
  // error without a start.
  EXPECT_EQ(play((folder / "main.swf").string(), 3),
            "asked\nstart a\nprogress a\ncomplete a\nstart b\nerror c\nframe 2\ninit a\nframe 3\n");
}

}  // namespace
}  // namespace vantorel::player
