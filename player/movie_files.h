#pragma once
// The files a movie may load: only those in its own folder or below, named by a relative
// path or by a file URL ("file:///home/me/savers/a.swf") whose path lies in the folder. Any
// other URL scheme (http:, ...), a plain absolute path, a ".." step, a backslash or a
// symbolic link that leads out of the folder is refused; nothing goes to the network. Each
// file is bounded in size (what is on its way at once is bounded where the loads wait).

#include <cstddef>
#include <string>
#include <string_view>

#include "player/avm1/files.h"

namespace vantorel::player {

class MovieFolderFiles final : public avm1::MovieFiles {
 public:
  // folder: the movie's own folder (UTF-8); "" refuses every load.
  MovieFolderFiles(std::string folder, double movie_bytes, bool declares_network)
      : folder_(std::move(folder)), movie_bytes_(movie_bytes), declares_network_(declares_network) {}
  avm1::LoadedFile read(std::string_view url) override;
  double movie_bytes() override { return movie_bytes_; }
  bool declares_network() override { return declares_network_; }

  static constexpr size_t kMaxFile = size_t{16} << 20;

 private:
  std::string folder_;
  double movie_bytes_;
  bool declares_network_;
};

// Why a name may not be loaded ("" when it is a plain relative path): the checks made before
// the disk is looked at. A query ("?a=1") or fragment after the name is not part of it.
std::string refused_load_name(std::string_view url);

// The file URL of an absolute path (UTF-8): "/home/me/a b.swf" is "file:///home/me/a%20b.swf",
// "C:/x.swf" is "file:///C:/x.swf". "" for a path that is not absolute.
std::string file_url_of(std::string_view path);

// A URL a movie at base asked for, made whole: a name relative to base's folder follows it,
// one with a scheme of its own ("file:", "http:") stays as it is.
std::string url_beside(std::string_view base, std::string_view url);

}  // namespace vantorel::player
