/*
 * Decides which files on disk a movie may load, reads them, and turns paths and relative names
 * into URLs. A load request starts as text: a file URL is decoded to an absolute path, while any
 * other name must pass the relative-name checks. Both routes then meet at one test on the resolved
 * path, which must lie inside the movie's folder. While reading, the result holds the failure that
 * applies at that stage, so an early return reports it, and success is set last.
 */
#include "player/movie_files.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <system_error>

namespace vantorel::player {

namespace {

namespace fs = std::filesystem;

std::string_view without_query(std::string_view url) {
  size_t end = url.find_first_of("?#");
  return end == std::string_view::npos ? url : url.substr(0, end);
}

fs::path utf8_path(std::string_view s) { return fs::path(std::u8string(s.begin(), s.end())); }

// Only s is folded to lower case, so prefix must be given in lower case.
bool starts_with_ignoring_case(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (size_t i = 0; i < prefix.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The absolute path a "file:///..." (or "file://localhost/...") URL names, its %XX escapes
// decoded; nullopt for any other URL, or one that names no absolute path.
std::optional<std::string> file_url_path(std::string_view url) {
  if (!starts_with_ignoring_case(url, "file://")) return std::nullopt;
  // The query is cut before decoding, so an escaped "%23" or "%3F" stays part of the name:
  // "/a%23b.swf?x=1" gives "/a#b.swf".
  std::string_view rest = without_query(url.substr(7));
  // Nine characters go, not ten, to keep the slash that the next check needs.
  if (starts_with_ignoring_case(rest, "localhost/")) rest.remove_prefix(9);
  if (rest.empty() || rest.front() != '/') return std::nullopt;
  std::string out;
  for (size_t i = 0; i < rest.size(); ++i) {
    // An escape needs two hex digits after it: "%20" gives 2 * 16 + 0 = 32, a space, while "%zz"
    // or a trailing "%2" is copied as it stands.
    int hi = rest[i] == '%' && i + 2 < rest.size() ? hex_value(rest[i + 1]) : -1;
    int lo = hi >= 0 ? hex_value(rest[i + 2]) : -1;
    if (lo >= 0) {
      out.push_back(static_cast<char>(hi * 16 + lo));
      i += 2;
    } else {
      out.push_back(rest[i]);
    }
  }
  // Tested after decoding, since "%00" and "%5C" show what they are only then.
  if (out.find('\0') != std::string::npos || out.find('\\') != std::string::npos) return std::nullopt;
  return out;
}

}  // namespace

std::string refused_load_name(std::string_view url) {
  std::string_view name = without_query(url);
  if (name.empty()) return "no file named";
  // "http:", "file:", "C:": a scheme or a drive, never a file of the folder.
  size_t colon = name.find(':');
  if (colon != std::string_view::npos) return "not a file beside the movie";
  if (name.find('\\') != std::string_view::npos) return "not a file beside the movie";
  if (name.front() == '/') return "an absolute path";
  size_t start = 0;
  // Whole steps are compared, so "a..b" passes but "a/../b.swf" is refused even though it would
  // end inside the folder. The last step sets start to size + 1, which ends the loop.
  while (start <= name.size()) {
    size_t end = name.find('/', start);
    if (end == std::string_view::npos) end = name.size();
    if (name.substr(start, end - start) == "..") return "outside the movie's folder";
    start = end + 1;
  }
  if (name.find('\0') != std::string_view::npos) return "not a file name";
  return "";
}

std::string file_url_of(std::string_view path) {
  const bool drive = path.size() >= 3 && path[1] == ':' && (path[2] == '/' || path[2] == '\\');
  if (path.empty() || (path.front() != '/' && !drive)) return "";
  static constexpr char kHex[] = "0123456789ABCDEF";
  // A drive path has no leading slash of its own, so the third one is added here.
  std::string out = drive ? "file:///" : "file://";
  for (char ch : path) {
    // Unsigned, because a UTF-8 byte above 127 could be negative as a char and index kHex out of
    // range.
    const auto c = static_cast<unsigned char>(ch);
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       std::string_view("/-_.~:!$&'()*+,;=@").find(ch) != std::string_view::npos;
    if (ch == '\\') {
      out.push_back('/');
    } else if (plain) {
      out.push_back(ch);
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

std::string url_beside(std::string_view base, std::string_view url) {
  // A scheme is letters (and digits, "+", "-", ".") up to a colon, before any slash.
  size_t colon = url.find(':');
  // The colon must come before any slash, query or fragment: "a.swf?u=b:c" is still a relative
  // name.
  if (colon != std::string_view::npos && colon > 0 && url.find_first_of("/?#") > colon) return std::string(url);
  if (base.empty()) return std::string(url);
  base = without_query(base);
  const size_t slash = base.rfind('/');
  return std::string(base.substr(0, slash == std::string_view::npos ? 0 : slash + 1)) + std::string(url);
}

avm1::LoadedFile MovieFolderFiles::read(std::string_view url) {
  using Status = avm1::LoadedFile::Status;
  avm1::LoadedFile out;
  out.status = Status::Refused;
  // A file URL may name a file of the folder by its absolute path.
  const std::optional<std::string> absolute = file_url_path(url);
  // A file URL skips the name checks, which would refuse its colon; one that could not be decoded
  // falls into them and is refused for it.
  out.why = absolute ? "" : refused_load_name(url);
  if (!out.why.empty()) return out;
  if (folder_.empty()) {
    out.why = "the movie has no folder";
    return out;
  }
  std::error_code ec;
  const fs::path folder = fs::canonical(utf8_path(folder_), ec);
  if (ec) {
    out.why = "the movie's folder cannot be read";
    return out;
  }
  const fs::path wanted = absolute ? utf8_path(*absolute).lexically_normal() : folder / utf8_path(without_query(url));
  if (absolute) {
    auto inside = wanted.lexically_relative(folder);
    // Compared step by step, so "/m2/a.swf" is not taken to be inside "/m": its relative path
    // starts with "..". Testing before the disk lookup makes an outside path Refused whether or
    // not it exists.
    if (inside.empty() || *inside.begin() == "..") {
      out.why = "outside the movie's folder";
      return out;
    }
  }
  out.status = Status::Missing;
  out.why = "no such file";
  const fs::path real = fs::canonical(wanted, ec);
  if (ec) return out;
  // A symbolic link may lead anywhere: where it ends must still be inside the folder.
  auto rel = real.lexically_relative(folder);
  if (rel.empty() || *rel.begin() == "..") {
    out.status = Status::Refused;
    out.why = "outside the movie's folder";
    return out;
  }
  if (!fs::is_regular_file(real, ec)) return out;
  const auto size = fs::file_size(real, ec);
  if (ec) return out;
  if (size > kMaxFile) {
    out.status = Status::TooLarge;
    out.why = "too large";
    return out;
  }
  std::ifstream in(real, std::ios::binary);
  if (!in) return out;
  out.bytes.resize(static_cast<size_t>(size));
  in.read(out.bytes.data(), static_cast<std::streamsize>(size));
  // Keeps only what was read, should the file have shrunk since it was measured.
  out.bytes.resize(static_cast<size_t>(in.gcount()));
  out.status = Status::Ok;
  out.why.clear();
  return out;
}

}  // namespace vantorel::player
