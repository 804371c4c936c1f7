#include "player/audio/mp3_file.h"

#include <algorithm>
#include <string_view>

#include "player/base/utf8.h"

namespace vantorel::player::audio {

namespace {

// What a tag may give scripts at most: so many frames, each of so many bytes of text.
constexpr size_t kMaxTags = 256;
constexpr size_t kMaxTagText = size_t{64} << 10;

struct FrameHeader {
  int rate = 0;
  int channels = 0;
  size_t length = 0;   // bytes, the header included
  uint32_t samples = 0;  // per channel
};

// A layer III frame header at data[at], when one is there and its frame fits.
std::optional<FrameHeader> frame_at(Bytes data, size_t at) {
  if (at + 4 > data.size()) return std::nullopt;
  const uint8_t b1 = data[at + 1], b2 = data[at + 2], b3 = data[at + 3];
  if (data[at] != 0xff || (b1 & 0xe0) != 0xe0) return std::nullopt;
  const int version = (b1 >> 3) & 3;  // 0: MPEG 2.5, 2: MPEG 2, 3: MPEG 1
  const int layer = (b1 >> 1) & 3;    // 1: layer III
  const int bitrate_index = b2 >> 4, rate_index = (b2 >> 2) & 3;
  if (version == 1 || layer != 1 || bitrate_index == 0 || bitrate_index == 15 || rate_index == 3)
    return std::nullopt;
  static constexpr int kBitrates1[15] = {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320};
  static constexpr int kBitrates2[15] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160};
  static constexpr int kRates1[3] = {44100, 48000, 32000};
  const bool mpeg1 = version == 3;
  FrameHeader h;
  h.rate = kRates1[rate_index] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
  h.channels = (b3 >> 6) == 3 ? 1 : 2;
  h.samples = mpeg1 ? 1152 : 576;
  const int kbps = (mpeg1 ? kBitrates1 : kBitrates2)[bitrate_index];
  h.length = size_t(h.samples / 8) * size_t(kbps) * 1000 / size_t(h.rate) + ((b2 >> 1) & 1);
  if (h.length < 4 || at + h.length > data.size()) return std::nullopt;
  return h;
}

// ID3 text in its encoding (0 Latin-1, 1 UTF-16 with a byte order mark, 2 UTF-16 big-endian,
// 3 UTF-8) to UTF-8, up to its first terminator; *used gets the bytes taken with it.
std::string id3_text(Bytes b, int encoding, size_t* used = nullptr) {
  std::string out;
  size_t i = 0;
  if (encoding == 1 || encoding == 2) {
    bool big = encoding == 2;
    if (b.size() >= 2 && ((b[0] == 0xff && b[1] == 0xfe) || (b[0] == 0xfe && b[1] == 0xff))) {
      big = b[0] == 0xfe;
      i = 2;
    }
    uint32_t high = 0;
    for (; i + 1 < b.size(); i += 2) {
      const uint32_t u = big ? (uint32_t(b[i]) << 8 | b[i + 1]) : (uint32_t(b[i + 1]) << 8 | b[i]);
      if (u == 0) {
        i += 2;
        break;
      }
      if (u >= 0xd800 && u < 0xdc00) {
        high = u;
        continue;
      }
      if (u >= 0xdc00 && u < 0xe000) {
        if (high) append_utf8(out, 0x10000 + ((high - 0xd800) << 10) + (u - 0xdc00));
        high = 0;
        continue;
      }
      high = 0;
      append_utf8(out, u);
    }
  } else {
    for (; i < b.size(); ++i) {
      if (b[i] == 0) {
        ++i;
        break;
      }
      if (encoding == 3) {
        out += char(b[i]);
      } else {
        append_utf8(out, b[i]);
      }
    }
  }
  if (used) *used = std::min(i, b.size());
  return out;
}

uint32_t synchsafe(Bytes b) {
  return uint32_t(b[0] & 0x7f) << 21 | uint32_t(b[1] & 0x7f) << 14 | uint32_t(b[2] & 0x7f) << 7 | (b[3] & 0x7f);
}
uint32_t be32(Bytes b) { return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]; }

// Version 2.2's three-letter names of the frames scripts see, with their later names.
std::string later_name(std::string_view id) {
  static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
      {"TT2", "TIT2"}, {"TT3", "TIT3"}, {"TP1", "TPE1"}, {"TP2", "TPE2"}, {"TAL", "TALB"},
      {"TYE", "TYER"}, {"TCO", "TCON"}, {"TRK", "TRCK"}, {"TPA", "TPOS"}, {"TCM", "TCOM"},
      {"COM", "COMM"}, {"TOF", "TOFN"}, {"TOA", "TOPE"}, {"TOT", "TOAL"}, {"TMT", "TMED"},
      {"TLE", "TLEN"}, {"TOR", "TORY"}};
  for (auto [from, to] : kNames)
    if (id == from) return std::string(to);
  return std::string(id);
}

// An ID3 version 2 tag at the start of the file: its frames into tags; the bytes it takes.
size_t read_id3v2(Bytes file, std::vector<std::pair<std::string, std::string>>& tags) {
  if (file.size() < 10 || file[0] != 'I' || file[1] != 'D' || file[2] != '3') return 0;
  const int major = file[3];
  const uint8_t flags = file[5];
  const size_t size = synchsafe(file.subspan(6, 4));
  const size_t total = std::min(file.size(), 10 + size + ((flags & 0x10) ? 10 : 0));
  if (major < 2 || major > 4) return total;
  Bytes body = file.subspan(10, std::min(size, file.size() - 10));
  size_t at = 0;
  if ((flags & 0x40) && major >= 3 && body.size() >= 4) {
    // An extended header: skipped.
    const size_t ext = major == 4 ? synchsafe(body.first(4)) : be32(body.first(4)) + 4;
    at = std::min(body.size(), ext);
  }
  const size_t id_size = major == 2 ? 3 : 4, header_size = major == 2 ? 6 : 10;
  while (at + header_size <= body.size() && body[at] != 0 && tags.size() < kMaxTags) {
    const std::string id(reinterpret_cast<const char*>(body.data() + at), id_size);
    size_t frame_size = 0;
    if (major == 2) {
      frame_size = size_t(body[at + 3]) << 16 | size_t(body[at + 4]) << 8 | body[at + 5];
    } else {
      frame_size = major == 4 ? synchsafe(body.subspan(at + 4, 4)) : be32(body.subspan(at + 4, 4));
    }
    at += header_size;
    if (frame_size > body.size() - at) break;
    Bytes frame = body.subspan(at, std::min(frame_size, kMaxTagText));
    at += frame_size;
    const std::string name = major == 2 ? later_name(id) : id;
    if (frame.empty()) continue;
    const int encoding = frame[0];
    if (name == "COMM" && frame.size() >= 4) {
      // A language, a short description, then the text.
      size_t used = 0;
      id3_text(frame.subspan(4), encoding, &used);
      tags.emplace_back(name, id3_text(frame.subspan(4 + used), encoding));
    } else if (name[0] == 'T' && name != "TXXX") {
      tags.emplace_back(name, id3_text(frame.subspan(1), encoding));
    }
  }
  return total;
}

// A version 1 tag: the last 128 bytes, "TAG" then fields of fixed size.
bool read_id3v1(Bytes file, std::vector<std::pair<std::string, std::string>>& tags) {
  if (file.size() < 128) return false;
  Bytes t = file.last(128);
  if (t[0] != 'T' || t[1] != 'A' || t[2] != 'G') return false;
  auto field = [&](size_t at, size_t n) { return id3_text(t.subspan(at, n), 0); };
  const std::pair<const char*, std::string> fields[] = {
      {"TIT2", field(3, 30)}, {"TPE1", field(33, 30)}, {"TALB", field(63, 30)},
      {"TYER", field(93, 4)}, {"COMM", field(97, t[125] == 0 ? 28 : 30)}};
  for (const auto& [name, text] : fields)
    if (!text.empty()) tags.emplace_back(name, text);
  if (t[125] == 0 && t[126] != 0) tags.emplace_back("TRCK", std::to_string(t[126]));
  return true;
}

}  // namespace

std::optional<Mp3File> read_mp3_file(Bytes file) {
  Mp3File mp3;
  const size_t start = read_id3v2(file, mp3.tags);
  mp3.has_id3 = start > 0;
  // The first frame followed by another (or by the end), so that stray sync bits in junk
  // before the sound are not taken for one.
  size_t at = start;
  std::optional<FrameHeader> first;
  for (; at + 4 <= file.size(); ++at) {
    first = frame_at(file, at);
    if (!first) continue;
    const size_t next = at + first->length;
    if (next + 4 > file.size() || frame_at(file, next)) break;
    first.reset();
  }
  if (!first) return std::nullopt;
  mp3.offset = at;
  mp3.format.codec = Codec::Mp3;
  mp3.format.rate = first->rate;
  mp3.format.channels = first->channels;
  // The run of frames: up to the first bytes that are not one (a version 1 tag, junk).
  uint64_t samples = 0;
  while (auto h = frame_at(file, at)) {
    samples += h->samples;
    at += h->length;
  }
  mp3.size = at - mp3.offset;
  mp3.sample_count = uint32_t(std::min<uint64_t>(samples, UINT32_MAX));
  if (read_id3v1(file.subspan(at), mp3.tags)) mp3.has_id3 = true;
  return mp3;
}

}  // namespace vantorel::player::audio
