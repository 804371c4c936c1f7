// Sprites imported from a movie beside the movie: their scripts run where the importer
// places them; nothing outside the folder is read.
#include <gtest/gtest.h>

#include "player/imports.h"
#include "player/player.h"
#include "tests/player/stage/fixtures.h"
#include "tools/swfwriter/action_assembler.h"

namespace vantorel::player {
namespace {

using namespace stage::fixtures;

// EXPECT_TRUE does not end the test, so source that fails to assemble still yields a tag, holding
// the single zero byte that ends an action list, and the failed result is never dereferenced.
swf::Tag script(const char* source) {
  auto bytes = swfwriter::assemble_actions(source);
  EXPECT_TRUE(bytes) << source;
  return tag(swf::DoAction{bytes ? *bytes : swf::ByteVector{0}});
}

TEST(ImportedSprites, RunTheirScriptsInTheImporter) {
  // The library exports sprite 7 as "lib"; its frame defines a function on _root.
  auto lib_sprite = sprite(7, {script("push \"_root\"\ngetVariable\npush \"hello\"\n"
                                      "function ()\npush \"hello from the library\"\ntrace\nend\nsetMember"),
                               solid_rect(1, 0, 0, 5, 5, rgb(1, 2, 3)), show_frame()});
  swf::ExportAssets exports;
  exports.assets.push_back({7, "lib"});
  // The name written here has to match imports.url, which is how the importer finds it.
  write_file("library.swf", movie({lib_sprite, tag(exports), show_frame()}));

  swf::ImportAssets imports;
  imports.url = "library.swf";
  // The export name joins the two movies, not the id: sprite 7 there becomes character 3 here, the
  // id the placement uses.
  imports.assets.push_back({3, "lib"});
  swf::ImportAssets outside;
  outside.url = "../library.swf";
  // Nothing places character 4, so this import has only to leave the notice empty and the rest
  // playing.
  outside.assets.push_back({4, "lib"});
  swf::PlaceObject p;
  p.depth = 1;
  p.character_id = 3;
  p.name = "shared";
  auto main = movie({tag(imports), tag(outside), tag(p), show_frame(),
                     script("push 0, \"hello\"\ncallFunction\npop\npush \"_root\"\ngetVariable\npush \"shared\"\n"
                            "getMember\ntypeOf\ntrace\nstop"),
                     show_frame()});
  Player player;
  player.load(write_file("importer.swf", main));
  ASSERT_EQ(player.notice(), "");
  player.play();
  std::string out;
  // Two steps reach the call; a line traced by the third would break the exact match.
  for (int i = 0; i < 3; ++i) {
    player.step_frame();
    for (const auto& line : player.take_trace()) out += line + "\n";
  }
  EXPECT_EQ(out, "hello from the library\nmovieclip\n");
}

// Separators, a colon, a leading dot and an empty name are each refused, while hyphens,
// underscores and digits pass.
TEST(ImportedSprites, OnlyPlainNamesInTheFolder) {
  struct Case {
    const char* name;
    bool plain;
  } cases[] = {{"Dejagnu.swf", true},      {"lib-1_a.swf", true}, {"../x.swf", false}, {"/etc/x.swf", false},
               {"http://h/x.swf", false}, {"a/b.swf", false},    {".hidden", false},  {"", false},
               {"c:x.swf", false},         {"a\\\\b.swf", false}};
  for (const auto& c : cases) EXPECT_EQ(is_plain_file_name(c.name), c.plain) << c.name;
}

}  // namespace
}  // namespace vantorel::player
