// Video: frames encoded by libavcodec's own encoders (Sorenson H.263 and Screen Video, the
// ones Debian's FFmpeg can write), decoded back through our decoders, through the pictures a
// video character shows at each frame, and drawn by a movie our writer builds.

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "player/player.h"
#include "player/stage/stage.h"
#include "player/stage/video.h"
#include "player/swf/reader.h"
#include "player/swf/tag_code.h"
#include "player/video/decoder.h"
#include "tools/swfwriter/action_assembler.h"
#include "tools/swfwriter/movie_writer.h"
#include "tools/swfwriter/write_tags.h"

namespace vantorel::player {
namespace {

constexpr int kW = 64, kH = 48;

// A picture that moves: a colour ramp with a white square that steps right frame by frame.
codec::Bitmap picture(int frame) {
  codec::Bitmap b;
  b.width = kW;
  b.height = kH;
  for (int y = 0; y < kH; ++y) {
    for (int x = 0; x < kW; ++x) {
      const bool square = x >= 8 + frame * 4 && x < 24 + frame * 4 && y >= 16 && y < 32;
      b.pixels.push_back(square ? codec::opaque(255, 255, 255)
                                : codec::opaque(uint8_t(x * 4), uint8_t(200 - y * 2), 80));
    }
  }
  return b;
}

struct Encoded {
  std::vector<std::vector<uint8_t>> packets;
  std::vector<bool> keys;  // as the encoder marked them
};

// Encodes frames with libavcodec's encoder `name`: a key frame every `gop` frames.
Encoded encode(const char* name, const std::vector<codec::Bitmap>& frames, int gop) {
  Encoded out;
  const AVCodec* codec = avcodec_find_encoder_by_name(name);
  if (!codec) return out;
  AVCodecContext* c = avcodec_alloc_context3(codec);
  c->width = kW;
  c->height = kH;
  c->time_base = {1, 25};
  c->gop_size = gop;
  c->max_b_frames = 0;
  const bool yuv = std::string(name) == "flv";
  c->pix_fmt = yuv ? AV_PIX_FMT_YUV420P : AV_PIX_FMT_BGR24;
  if (yuv) c->bit_rate = 4000000;
  if (avcodec_open2(c, codec, nullptr) < 0) return out;
  AVFrame* f = av_frame_alloc();
  f->format = c->pix_fmt;
  f->width = kW;
  f->height = kH;
  av_frame_get_buffer(f, 0);
  AVPacket* p = av_packet_alloc();
  auto drain = [&] {
    while (avcodec_receive_packet(c, p) == 0) {
      out.packets.emplace_back(p->data, p->data + p->size);
      out.keys.push_back(p->flags & AV_PKT_FLAG_KEY);
      av_packet_unref(p);
    }
  };
  for (size_t i = 0; i < frames.size(); ++i) {
    av_frame_make_writable(f);
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) {
        const uint32_t px = frames[i].at(x, y);
        const int r = (px >> 16) & 255, g = (px >> 8) & 255, b = px & 255;
        if (!yuv) {
          uint8_t* d = f->data[0] + y * f->linesize[0] + x * 3;
          d[0] = uint8_t(b), d[1] = uint8_t(g), d[2] = uint8_t(r);
          continue;
        }
        f->data[0][y * f->linesize[0] + x] = uint8_t(16 + (66 * r + 129 * g + 25 * b + 128) / 256);
        if (x % 2 == 0 && y % 2 == 0) {
          f->data[1][y / 2 * f->linesize[1] + x / 2] = uint8_t(128 + (-38 * r - 74 * g + 112 * b + 128) / 256);
          f->data[2][y / 2 * f->linesize[2] + x / 2] = uint8_t(128 + (112 * r - 94 * g - 18 * b + 128) / 256);
        }
      }
    }
    f->pts = static_cast<int64_t>(i);
    if (gop == 1 || i % static_cast<size_t>(gop) == 0) f->pict_type = AV_PICTURE_TYPE_I;
    else f->pict_type = AV_PICTURE_TYPE_NONE;
    avcodec_send_frame(c, f);
    drain();
  }
  avcodec_send_frame(c, nullptr);
  drain();
  av_packet_free(&p);
  av_frame_free(&f);
  avcodec_free_context(&c);
  return out;
}

// The mean difference per channel between two pictures of one size.
double difference(const codec::Bitmap& a, const codec::Bitmap& b) {
  if (a.width != b.width || a.height != b.height) return 1e9;
  double sum = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) {
    for (int s = 0; s < 24; s += 8) sum += std::abs(int((a.pixels[i] >> s) & 255) - int((b.pixels[i] >> s) & 255));
  }
  return sum / (3.0 * double(a.pixels.size()));
}

struct CodecCase {
  const char* encoder;
  video::Codec codec;
  double tolerance;  // mean per channel: Screen Video is lossless, H.263 is not
};
constexpr CodecCase kCodecs[] = {{"flv", video::Codec::SorensonH263, 6.0},
                                 {"flashsv", video::Codec::ScreenVideo, 0.0}};

std::vector<codec::Bitmap> pictures(int n) {
  std::vector<codec::Bitmap> v;
  for (int i = 0; i < n; ++i) v.push_back(picture(i));
  return v;
}

TEST(VideoDecoder, DecodesWhatTheEncoderWroteAndKnowsItsKeyFrames) {
  const auto source = pictures(6);
  for (const CodecCase& c : kCodecs) {
    SCOPED_TRACE(c.encoder);
    const Encoded e = encode(c.encoder, source, 3);
    ASSERT_EQ(e.packets.size(), source.size());
    // Screen Video's encoder writes every frame whole.
    if (c.codec == video::Codec::SorensonH263)
      EXPECT_EQ(e.keys, (std::vector<bool>{true, false, false, true, false, false}));
    auto d = video::make_decoder(c.codec);
    ASSERT_TRUE(d);
    for (size_t i = 0; i < e.packets.size(); ++i) {
      EXPECT_EQ(video::is_key_frame(c.codec, e.packets[i]), bool(e.keys[i])) << "frame " << i;
      codec::Bitmap out;
      ASSERT_TRUE(d->decode(e.packets[i], out)) << "frame " << i;
      EXPECT_LE(difference(out, source[i]), c.tolerance) << "frame " << i;
    }
  }
}

TEST(VideoDecoder, DamagedAndHostilePacketsLeaveThePictureAlone) {
  const Encoded e = encode("flv", pictures(1), 1);
  ASSERT_EQ(e.packets.size(), 1u);
  const std::vector<std::vector<uint8_t>> bad = {
      {}, {0, 0, 0x84}, {1, 2, 3, 4, 5, 6, 7, 8}, std::vector<uint8_t>(e.packets[0].begin(), e.packets[0].begin() + 12)};
  for (video::Codec codec : {video::Codec::SorensonH263, video::Codec::ScreenVideo, video::Codec::ScreenVideo2,
                             video::Codec::Vp6, video::Codec::Vp6Alpha}) {
    auto d = video::make_decoder(codec);
    ASSERT_TRUE(d);
    for (const auto& p : bad) {
      codec::Bitmap out = picture(0);
      d->decode(p, out);  // may take a short frame for a picture, never crashes
      EXPECT_LE(int64_t{out.width} * out.height, video::kMaxPixels);
    }
  }
  // A screen picture of 4095 x 4095, over the cap: refused before anything is drawn.
  std::vector<uint8_t> huge = {0x1f, 0xff, 0x1f, 0xff};
  huge.resize(huge.size() + 2 * 128 * 128, 0);
  codec::Bitmap out = picture(0);
  EXPECT_FALSE(video::make_decoder(video::Codec::ScreenVideo)->decode(huge, out));
  EXPECT_EQ(out, picture(0));
}

// A video character over the encoded packets, numbered from 0 unless frames says otherwise.
stage::VideoCharacter character(const Encoded& e, video::Codec codec, std::vector<uint16_t> frames = {}) {
  stage::VideoCharacter v;
  v.width = kW;
  v.height = kH;
  v.codec = codec;
  for (size_t i = 0; i < e.packets.size(); ++i) {
    const uint16_t n = frames.empty() ? uint16_t(i) : frames[i];
    v.frames[n] = {e.packets[i], video::is_key_frame(codec, e.packets[i])};
  }
  return v;
}

TEST(VideoPictures, ShowsEachFrameInOrderAndAfterSeeks) {
  const auto source = pictures(6);
  const Encoded e = encode("flashsv", source, 3);
  const stage::VideoCharacter v = character(e, video::Codec::ScreenVideo);
  stage::VideoPictures pics;
  // Forwards, backwards (from the key frame before), a skip past a key frame, and a frame
  // number with no packet (the last one before it shows).
  for (int frame : {0, 1, 2, 4, 1, 5, 3, 9}) {
    SCOPED_TRACE(frame);
    const codec::Bitmap* shown = pics.picture(1, v, uint16_t(frame));
    ASSERT_TRUE(shown);
    EXPECT_EQ(difference(*shown, source[size_t(std::min(frame, 5))]), 0.0);
  }
}

TEST(VideoPictures, AStreamWithoutItsKeyFrameStartsAtTheNextOne) {
  const auto source = pictures(6);
  Encoded e = encode("flv", source, 3);
  ASSERT_EQ(e.packets.size(), 6u);
  e.packets.erase(e.packets.begin());  // the first key frame is lost
  const stage::VideoCharacter v = character(e, video::Codec::SorensonH263, {1, 2, 3, 4, 5});
  stage::VideoPictures pics;
  EXPECT_EQ(pics.picture(1, v, 0), nullptr);  // before any packet
  EXPECT_EQ(pics.picture(1, v, 1), nullptr);  // inter frames with nothing to build on
  EXPECT_EQ(pics.picture(1, v, 2), nullptr);
  const codec::Bitmap* shown = pics.picture(1, v, 3);
  ASSERT_TRUE(shown);
  EXPECT_LE(difference(*shown, source[3]), kCodecs[0].tolerance);
  shown = pics.picture(1, v, 4);
  ASSERT_TRUE(shown);
  EXPECT_LE(difference(*shown, source[4]), kCodecs[0].tolerance);
}

TEST(VideoPictures, ADamagedFrameShowsTheLastGoodPicture) {
  const auto source = pictures(4);
  Encoded e = encode("flashsv", source, 1);
  ASSERT_EQ(e.packets.size(), 4u);
  e.packets[2].resize(e.packets[2].size() / 2);  // cut short: its blocks do not inflate
  stage::VideoCharacter v = character(e, video::Codec::ScreenVideo);
  stage::VideoPictures pics;
  ASSERT_TRUE(pics.picture(1, v, 1));
  const codec::Bitmap* shown = pics.picture(1, v, 2);
  ASSERT_TRUE(shown);
  EXPECT_EQ(difference(*shown, source[1]), 0.0);
  shown = pics.picture(1, v, 3);
  ASSERT_TRUE(shown);
  EXPECT_EQ(difference(*shown, source[3]), 0.0);
}

swf::Tag raw(swf::TagCode code, std::vector<uint8_t> body) {
  return swf::Tag{static_cast<uint16_t>(code), 0, swf::RawTag{std::move(body)}};
}

void put16(std::vector<uint8_t>& v, unsigned x) {
  v.push_back(uint8_t(x & 255));
  v.push_back(uint8_t(x >> 8));
}

// A movie of a Screen Video stream placed at (10, 10) pixels, twice its size, its ratio
// following the movie's frame; drawn at the stage's own size.
TEST(VideoMovie, DrawsTheFrameItsPlacementNames) {
  const auto source = pictures(3);
  const Encoded e = encode("flashsv", source, 3);
  ASSERT_EQ(e.packets.size(), 3u);
  std::vector<uint8_t> stream;
  for (unsigned x : {7u, 3u, unsigned(kW), unsigned(kH)}) put16(stream, x);
  stream.push_back(0);
  stream.push_back(3);  // Screen Video
  std::vector<swf::Tag> tags = {raw(swf::TagCode::DefineVideoStream, stream)};
  for (uint16_t i = 0; i < 3; ++i) {
    std::vector<uint8_t> frame;
    put16(frame, 7);
    put16(frame, i);
    frame.insert(frame.end(), e.packets[i].begin(), e.packets[i].end());
    tags.push_back(raw(swf::TagCode::VideoFrame, frame));
    swf::PlaceObject p;
    p.depth = 1;
    p.move = i > 0;
    if (i == 0) p.character_id = 7;
    p.ratio = i;
    swf::Matrix m;
    m.a = m.d = Fixed16::from_double(2);
    m.tx = Twips(200);
    m.ty = Twips(200);
    p.matrix = m;
    tags.push_back(swfwriter::make_tag(p));
    tags.push_back(swfwriter::make_tag(swf::ShowFrame{}));
  }
  swf::Header h;
  h.version = 8;
  h.stage = {Twips(0), Twips(3200), Twips(0), Twips(2400)};
  h.frame_rate = Fixed8(int16_t(25 * 256));
  h.frame_count = 3;
  auto movie = swf::read_movie(swfwriter::write_movie(h, tags));
  ASSERT_TRUE(movie);
  auto st = stage::Stage::create(std::move(*movie));
  ASSERT_TRUE(st);
  stage::Stage& s = **st;
  render::Frame out;
  stage::DrawSettings low;
  low.quality = render::RasterQuality::Low;
  for (int frame = 0; frame < 3; ++frame) {
    SCOPED_TRACE(frame);
    s.step();
    s.draw(out, 160, 120, low);
    // Each texel covers 2 x 2 pixels from (10, 10); outside, the background.
    for (int y = 0; y < kH; y += 5) {
      for (int x = 0; x < kW; x += 5) {
        ASSERT_EQ(out.pixels[size_t(10 + 2 * y) * 160 + size_t(10 + 2 * x)] | 0xff000000u,
                  source[size_t(frame)].at(x, y))
            << x << "," << y;
      }
    }
    EXPECT_EQ(out.pixels[5 * 160 + 5], 0xffffffffu);
  }
}

// An FLV file of the Screen Video packets, one every 40 ms (a frame of a 25 fps movie).
std::string flv_of(const Encoded& e) {
  auto be = [](uint64_t v, int n) {
    std::string s;
    for (int i = n - 1; i >= 0; --i) s += char((v >> (8 * i)) & 0xff);
    return s;
  };
  std::string out = std::string("FLV\x01\x01", 5) + be(9, 4) + be(0, 4);
  for (size_t i = 0; i < e.packets.size(); ++i) {
    std::string body(1, char((e.keys[i] ? 0x10 : 0x20) | 3));
    body.append(e.packets[i].begin(), e.packets[i].end());
    const uint32_t ms = uint32_t(i) * 40;
    out += char(9) + be(body.size(), 3) + be(ms, 3) + char(0) + be(0, 3) + body + be(11 + body.size(), 4);
  }
  return out;
}

swf::Tag actions(const char* source) {
  auto code = swfwriter::assemble_actions(source);
  EXPECT_TRUE(code) << source;
  return swfwriter::make_tag(swf::DoAction{code ? *code : std::vector<uint8_t>{}});
}

// A video placed as "v" (an empty stream of its own) that a script attaches a NetStream to:
// the video shows the FLV file's frames as playback reaches them, scaled to the video's box;
// width and height read the picture's size; clear() takes the picture away until the
// stream is attached again.
TEST(VideoMovie, ShowsTheStreamAScriptAttached) {
  const auto source = pictures(3);
  const Encoded e = encode("flashsv", source, 3);
  ASSERT_EQ(e.packets.size(), 3u);
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / ("vantorel-netstream-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "clip.flv", std::ios::binary) << flv_of(e);

  std::vector<uint8_t> stream;
  for (unsigned x : {7u, 0u, unsigned(kW), unsigned(kH)}) put16(stream, x);
  stream.push_back(0);
  stream.push_back(3);
  swf::PlaceObject p;
  p.depth = 1;
  p.character_id = 7;
  p.name = "v";
  swf::Matrix m;
  m.a = m.d = Fixed16::from_double(2);
  m.tx = Twips(200);
  m.ty = Twips(200);
  p.matrix = m;
  const char* kSize = R"(push "v"
getVariable
push "width"
getMember
push "x"
add2
push "v"
getVariable
push "height"
getMember
add2
trace
)";
  std::vector<swf::Tag> tags = {raw(swf::TagCode::DefineVideoStream, stream), swfwriter::make_tag(p),
                                actions((std::string(kSize) + R"(
push "nc", 0, "NetConnection"
newObject
defineLocal
push null, 1, "nc"
getVariable
push "connect"
callMethod
pop
push "ns", "nc"
getVariable
push 1, "NetStream"
newObject
defineLocal
push "ns"
getVariable
push 1, "v"
getVariable
push "attachVideo"
callMethod
pop
push "clip.flv", 1, "ns"
getVariable
push "play"
callMethod
pop
)").c_str()),
                                swfwriter::make_tag(swf::ShowFrame{})};
  for (int i = 1; i < 8; ++i) {
    if (i == 5) tags.push_back(actions((std::string(kSize) + "push 0, \"v\"\ngetVariable\npush \"clear\"\ncallMethod\npop\n").c_str()));
    if (i == 7) tags.push_back(actions("push \"ns\"\ngetVariable\npush 1, \"v\"\ngetVariable\npush \"attachVideo\"\ncallMethod\npop\nstop\n"));
    tags.push_back(swfwriter::make_tag(swf::ShowFrame{}));
  }
  swf::Header h;
  h.version = 8;
  h.stage = {Twips(0), Twips(3200), Twips(0), Twips(2400)};
  h.frame_rate = Fixed8(int16_t(25 * 256));
  h.frame_count = 8;
  const std::vector<uint8_t> bytes = swfwriter::write_movie(h, tags);
  std::ofstream(dir / "movie.swf", std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));

  Player player;
  player.set_quality("Low");
  player.load((dir / "movie.swf").string());
  ASSERT_EQ(player.notice(), "");
  player.play();
  Frame out;
  // What the video shows after each frame: the file's pictures in turn, its last one while
  // the file has no more, nothing once cleared (the sixth frame) until the stream is
  // attached again (the eighth).
  const int shown[] = {0, 1, 2, 2, 2, -1, -1, 2};
  for (int frame = 0; frame < 8; ++frame) {
    SCOPED_TRACE(frame);
    player.step_frame();
    player.render(out, 160, 120);
    for (int y = 0; y < kH; y += 5) {
      for (int x = 0; x < kW; x += 5) {
        const uint32_t at = out.pixels[size_t(10 + 2 * y) * 160 + size_t(10 + 2 * x)] | 0xff000000u;
        ASSERT_EQ(at, shown[frame] < 0 ? 0xffffffffu : source[size_t(shown[frame])].at(x, y)) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(player.take_trace(), (std::vector<std::string>{"0x0", "64x48"}));
  fs::remove_all(dir);
}

}  // namespace
}  // namespace vantorel::player

namespace vantorel::player {
namespace {

// How far apart the pixels on either side of the 8-pixel block edges are, summed.
long edge_steps(const codec::Bitmap& b) {
  long sum = 0;
  for (int y = 0; y < b.height; ++y) {
    for (int x = 8; x < b.width; x += 8) sum += std::abs(int((b.at(x, y) >> 8) & 255) - int((b.at(x - 1, y) >> 8) & 255));
  }
  return sum;
}

// The Sorenson header tells size, type and the deblocking flag; the filter, when asked for,
// smooths the block edges, and following the packet means following its flag (libavcodec's
// encoder sets it; cleared here by hand).
TEST(VideoDecoder, DeblocksAsTheStreamOrThePacketAsks) {
  const AVCodec* codec = avcodec_find_encoder_by_name("flv");
  ASSERT_TRUE(codec);
  const Encoded e = encode("flv", pictures(1), 1);
  ASSERT_EQ(e.packets.size(), 1u);
  auto h = video::read_h263_header(e.packets[0]);
  ASSERT_TRUE(h);
  EXPECT_EQ(h->width, kW);
  EXPECT_EQ(h->height, kH);
  EXPECT_EQ(h->type, 0);
  EXPECT_TRUE(h->deblocking);
  EXPECT_FALSE(video::read_h263_header(std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));

  std::vector<uint8_t> packet = e.packets[0];
  auto decode = [&](video::Deblocking how) {
    video::DecodeOptions o;
    o.deblocking = how;
    codec::Bitmap out;
    EXPECT_TRUE(video::make_decoder(video::Codec::SorensonH263, o)->decode(packet, out));
    return out;
  };
  const codec::Bitmap off = decode(video::Deblocking::Off);
  const codec::Bitmap on = decode(video::Deblocking::On);
  EXPECT_EQ(decode(video::Deblocking::AsPacket), on);
  EXPECT_LT(edge_steps(on), edge_steps(off));
  EXPECT_LE(difference(on, off), 3.0);  // the edges only
  // The flag's bit: after the start code, version, reference, size code, two 8-bit sides and
  // the picture type.
  packet[51 / 8] &= uint8_t(~(0x80 >> (51 % 8)));
  ASSERT_FALSE(video::read_h263_header(packet)->deblocking);
  EXPECT_EQ(decode(video::Deblocking::AsPacket), off);
}

}  // namespace
}  // namespace vantorel::player
