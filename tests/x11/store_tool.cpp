// The Qt settings store from the command line, so that a test can write settings the way
// the saver itself writes them and read back what it wrote.
//
//   vantorel_store_tool write APP SECTION KEY VALUE
//   vantorel_store_tool read APP SECTION KEY       prints the text; status 1 when absent

#include <cstdio>
#include <string>

#include "platform/qt/convert.h"
#include "platform/qt/qt_settings_store.h"

using namespace vantorel::platform;

namespace {

Text Arg(const char* utf8) { return qt::FromQString(QString::fromUtf8(utf8)); }

}  // namespace

int main(int argc, char** argv) {
  qt::QtSettingsStore store;
  const std::string command = argc > 1 ? argv[1] : "";
  try {
    if (command == "write" && argc == 6) {
      store.Write(Arg(argv[2]), Arg(argv[3]), Arg(argv[4]), Arg(argv[5]));
      return 0;
    }
    if (command == "read" && argc == 5) {
      const auto value = store.Read(Arg(argv[2]), Arg(argv[3]), Arg(argv[4]));
      if (!value) return 1;
      std::printf("%s\n", qt::ToUtf8(*value).c_str());
      return 0;
    }
  } catch (const PlatformError& e) {
    std::fprintf(stderr, "%s\n", e.what());
    return 3;
  }
  std::fprintf(stderr, "usage: vantorel_store_tool write APP SECTION KEY VALUE | read APP SECTION KEY\n");
  return 2;
}
