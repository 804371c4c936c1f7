// wine_movies DIR PLANE.swf
// Writes the movies the Wine tests (run.sh) give the Windows build, with our writer and
// libavcodec's encoders on the build machine:
//   zws.swf    plane.swf again, its body LZMA-compressed
//   text.swf   text fields of device fonts only (_sans, _serif, _typewriter, Arial), black,
//              nothing else on the stage
//   video.swf  a Sorenson H.263, a Screen Video and a Screen Video 2 stream side by side, a
//              square moving across each
//   mp3.swf    a 1 kHz MP3 tone of 1 s from the second second on, played twice

extern "C" {
#include <libavcodec/avcodec.h>
}
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/player/audio/sound_movies.h"
#include "tools/swfwriter/build.h"
#include "tools/swfwriter/movie_writer.h"

using namespace vantorel;
using namespace vantorel::player;
namespace sw = vantorel::swfwriter;

namespace {

// Unpacks the zlib body and wraps the same bytes again with LZMA, handing on the version byte as
// it was. False when the input is not a zlib-compressed movie or does not unpack.
bool zws(const std::string& plane, const std::string& out) {
  std::ifstream in(plane, std::ios::binary);
  std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  if (bytes.size() < 8 || bytes[0] != 'C') return false;
  // The length field is little-endian and counts the unpacked file with its 8 header bytes: 10 27
  // 00 00 is 10000, so the body is 9992 bytes.
  uLongf size = uLongf(bytes[4] | bytes[5] << 8 | bytes[6] << 16 | uint32_t(bytes[7]) << 24) - 8;
  std::vector<uint8_t> body(size);
  // Takes size as the room available and sets it to the bytes really written, hence the resize
  // after it. A body larger than the header states fails here.
  if (uncompress(body.data(), &size, bytes.data() + 8, uLong(bytes.size() - 8)) != Z_OK) return false;
  body.resize(size);
  return sw::write_file(out, sw::wrap_body(swf::Compression::Lzma, bytes[3], body));
}

bool text(const std::string& out) {
  std::vector<swf::Tag> tags = {sw::tag(swf::SetBackgroundColor{{255, 255, 255, 255}})};
  const char* families[] = {"_sans", "_serif", "_typewriter", "Arial"};
  // Fonts get the odd ids 1, 3, 5, 7 and their fields the even ids 2, 4, 6, 8, so the two never
  // collide in the one id space.
  for (uint16_t i = 0; i < 4; ++i) {
    // Only a name and no glyphs, so the player has to find the shapes in a font of the system.
    swf::DefineFont f;
    f.version = 2;
    f.id = uint16_t(1 + 2 * i);
    f.name = families[i];
    tags.push_back(sw::tag(f));
    swf::DefineEditText e;
    e.id = uint16_t(2 + 2 * i);
    e.bounds = {Twips(0), Twips(300 * 20), Twips(0), Twips(50 * 20)};
    e.font_id = f.id;
    e.font_height = 36 * 20;
    e.color = swf::Rgba{0, 0, 0, 255};
    e.read_only = true;
    e.initial_text = "Vantorel Hg";
    tags.push_back(sw::tag(e));
    // Positions are in twips, 20 to the pixel. The fields start at y 10, 65, 120 and 175, and the
    // last ends at 225 on a stage 240 high.
    tags.push_back(sw::place(uint16_t(1 + i), e.id, swf::Matrix::translate(Twips(10 * 20), Twips((10 + 55 * i) * 20))));
  }
  tags.push_back(sw::show_frame());
  return sw::write_file(out, sw::write_movie(sw::header(320 * 20, 240 * 20, 12, 1, 8), tags));
}

// The square's left edge is at 66 in the last frame and its right edge at 90, so it stays whole
// within the 96 pixels.
constexpr int kVideoW = 96, kVideoH = 80, kVideoFrames = 12;

// Low byte first, as SWF stores its integers: 0x1234 becomes 34 12. Bits above the sixteenth are
// dropped.
void put16(std::vector<uint8_t>& v, unsigned x) {
  v.push_back(uint8_t(x & 255));
  v.push_back(uint8_t(x >> 8));
}

// The packets libavcodec's encoder `name` makes of the moving square, one a frame; empty
// when this build has no such encoder.
std::vector<std::vector<uint8_t>> encode_video(const char* name) {
  std::vector<std::vector<uint8_t>> packets;
  const AVCodec* codec = avcodec_find_encoder_by_name(name);
  AVCodecContext* c = codec ? avcodec_alloc_context3(codec) : nullptr;
  if (!c) return packets;
  const bool yuv = std::string(name) == "flv";
  c->width = kVideoW;
  c->height = kVideoH;
  c->time_base = {1, 12};
  c->gop_size = 4;
  // Without B-frames the packets come out in display order, so packet i belongs to frame i, as
  // video() assumes when it numbers them.
  c->max_b_frames = 0;
  c->pix_fmt = yuv ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_BGR24;
  if (yuv) c->bit_rate = 2000000;
  AVFrame* f = av_frame_alloc();
  AVPacket* p = av_packet_alloc();
  if (avcodec_open2(c, codec, nullptr) == 0 && f && p) {
    f->format = c->pix_fmt;
    f->width = kVideoW;
    f->height = kVideoH;
    av_frame_get_buffer(f, 0);
    // One round more than there are frames: the last sends a null frame, which makes the encoder
    // give out whatever it still holds.
    for (int i = 0; i <= kVideoFrames; ++i) {
      if (i < kVideoFrames) {
        // The encoder may still refer to the buffer of the frame before; this gives the loop a
        // copy of its own in that case, so drawing does not change a picture already sent.
        av_frame_make_writable(f);
        for (int y = 0; y < kVideoH; ++y) {
          for (int x = 0; x < kVideoW; ++x) {
            // A blue-to-green ground, and a red square 24 px wide moving 6 px a frame.
            const bool square = x >= 6 * i && x < 6 * i + 24 && y >= 28 && y < 52;
            const uint8_t r = square ? 230 : 20, g = square ? 30 : uint8_t(x * 2), b = square ? 40 : uint8_t(255 - y * 2);
            if (yuv) {
              // Integer RGB to limited-range YUV. The red square (230, 30, 40) gives 20178 / 256 +
              // 16 = 94, and white would give 235.
              f->data[0][y * f->linesize[0] + x] = uint8_t((66 * r + 129 * g + 25 * b + 128) / 256 + 16);
              // The colour planes have half the width and height, so the top left pixel of each 2
              // by 2 block stands for all four.
              if (x % 2 == 0 && y % 2 == 0) {
                f->data[1][y / 2 * f->linesize[1] + x / 2] = uint8_t((-38 * r - 74 * g + 112 * b + 128) / 256 + 128);
                f->data[2][y / 2 * f->linesize[2] + x / 2] = uint8_t((112 * r - 94 * g - 18 * b + 128) / 256 + 128);
              }
            } else {
              // Rows are linesize bytes apart, which can be more than three times the width.
              uint8_t* px = f->data[0] + y * f->linesize[0] + x * 3;
              px[0] = b, px[1] = g, px[2] = r;
            }
          }
        }
        f->pts = i;
      }
      avcodec_send_frame(c, i < kVideoFrames ? f : nullptr);
      // One frame sent can yield no packet or several, so this reads until the encoder has none
      // ready. The bytes are copied before the packet is released.
      while (avcodec_receive_packet(c, p) == 0) {
        packets.emplace_back(p->data, p->data + p->size);
        av_packet_unref(p);
      }
    }
  }
  // These accept null pointers, so the same clean-up serves when an allocation failed.
  av_packet_free(&p);
  av_frame_free(&f);
  avcodec_free_context(&c);
  return packets;
}

bool video(const std::string& out) {
  struct Stream {
    const char* encoder;
    uint8_t codec;  // as DefineVideoStream names it
  };
  const Stream streams[] = {{"flv", 2}, {"flashsv", 3}, {"flashsv2", 6}};
  std::vector<std::vector<std::vector<uint8_t>>> packets;
  std::vector<swf::Tag> tags = {sw::tag(swf::SetBackgroundColor{{255, 255, 255, 255}})};
  for (uint16_t s = 0; s < 3; ++s) {
    packets.push_back(encode_video(streams[s].encoder));
    // The frame loop below indexes every stream by frame number, so each must have exactly one
    // packet a frame.
    if (packets.back().size() != size_t(kVideoFrames)) {
      std::fprintf(stderr, "wine_movies: %s gave %zu packets\n", streams[s].encoder, packets.back().size());
      return false;
    }
    std::vector<uint8_t> body;
    // Id, frame count, width and height, then a flags byte and the codec. The first stream's body
    // is 0A 00 0C 00 60 00 50 00 00 02.
    for (unsigned x : {unsigned(10 + s), unsigned(kVideoFrames), unsigned(kVideoW), unsigned(kVideoH)}) put16(body, x);
    body.push_back(0);
    body.push_back(streams[s].codec);
    tags.push_back(swf::Tag{static_cast<uint16_t>(swf::TagCode::DefineVideoStream), 0, swf::RawTag{body}});
  }
  for (int i = 0; i < kVideoFrames; ++i) {
    for (uint16_t s = 0; s < 3; ++s) {
      std::vector<uint8_t> body;
      put16(body, 10u + s);
      put16(body, unsigned(i));
      body.insert(body.end(), packets[s][i].begin(), packets[s][i].end());
      tags.push_back(swf::Tag{static_cast<uint16_t>(swf::TagCode::VideoFrame), 0, swf::RawTag{body}});
      swf::PlaceObject p;
      p.depth = uint16_t(1 + s);
      // The first frame places the stream; later ones only move what is at that depth, and the
      // ratio picks the video frame to show.
      p.move = i > 0;
      if (i == 0) p.character_id = uint16_t(10 + s);
      p.ratio = uint16_t(i);
      // The streams stand at x 8, 112 and 216, with 8 pixels between them.
      p.matrix = swf::Matrix::translate(Twips((8 + 104 * s) * 20), Twips(20 * 20));
      tags.push_back(sw::tag(p));
    }
    tags.push_back(sw::show_frame());
  }
  return sw::write_file(out, sw::write_movie(sw::header(320 * 20, 120 * 20, 12, kVideoFrames, 8), tags));
}

bool mp3(const std::string& out) {
  using player::audio::testing::kFps;
  const player::audio::testing::ToneCase mp3_44k{"mp3", {swf::SoundFormat::Mp3, 3, true, false}, "mp3"};
  const player::audio::testing::ToneSound t = player::audio::testing::event_tone(mp3_44k, 1000, 1.0);
  if (!t.error.empty()) {
    std::fprintf(stderr, "wine_movies: %s\n", t.error.c_str());
    return false;
  }
  swf::DefineSound sound{1, mp3_44k.type, t.sample_count, t.data};
  // Four seconds of frames. The sound starts at index kFps, one second in, and its two plays of 1
  // s end at three, which leaves the last second silent.
  std::vector<std::vector<swf::Tag>> frames(4 * kFps);
  swf::SoundInfo twice;
  twice.loop_count = 2;
  frames[kFps].push_back(sw::tag(swf::StartSound{1, 1, "", twice}));
  const std::vector<uint8_t> bytes = player::audio::testing::movie_of_frames({sw::tag(sound)}, frames);
  return sw::write_file(out, bytes);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: wine_movies DIR PLANE.swf\n");
    return 2;
  }
  const std::string dir = argv[1];
  // The comma drops what fprintf returns, so the exit status is 1. The first failure ends the run,
  // and movies written before it stay.
  if (!zws(argv[2], dir + "/zws.swf")) return std::fprintf(stderr, "wine_movies: zws.swf\n"), 1;
  if (!text(dir + "/text.swf")) return std::fprintf(stderr, "wine_movies: text.swf\n"), 1;
  if (!video(dir + "/video.swf")) return std::fprintf(stderr, "wine_movies: video.swf\n"), 1;
  if (!mp3(dir + "/mp3.swf")) return std::fprintf(stderr, "wine_movies: mp3.swf\n"), 1;
  return 0;
}
