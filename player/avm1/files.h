#pragma once
// The files a movie may ask for by name (XML.load, LoadVars, loadVariables, loadMovie,
// MovieClipLoader): only those beside it, in its own folder. The player implements this over
// the disk; scripts never see a path, and nothing ever goes to the network.

#include <cstddef>
#include <string>
#include <string_view>

namespace vantorel::player::avm1 {

struct LoadedFile {
  enum class Status { Ok, Missing, Refused, TooLarge };
  Status status = Status::Missing;
  std::string bytes;
  std::string why;  // for the log, when the file did not come
};

class MovieFiles {
 public:
  virtual ~MovieFiles() = default;
  // The file url names, read at once (scripts see it arrive on a later frame).
  virtual LoadedFile read(std::string_view url) = 0;
  // The movie's own file: its length in bytes (what getBytesTotal gives), and whether it
  // declares network use, which makes its sandbox "localWithNetwork" (it still reaches none).
  virtual double movie_bytes() { return 0; }
  virtual bool declares_network() { return false; }
};

}  // namespace vantorel::player::avm1
