/*
 * Reads the sound tags into plain records, leaving the sample data undecoded. The one-byte sound
 * type and the SoundInfo block are shared by several tags and have their own readers. The tag
 * readers fetch their fields in order without testing each one, then go through finish, which
 * returns either the record or the reader's error.
 */
#include "player/swf/read_sound.h"

namespace vantorel::player::swf {
namespace {

// The reads made while building value are done before the body runs, so this single test covers
// them too.
template <typename T>
Expected<T> finish(ByteReader& r, T value) {
  if (!r.ok()) return make_error(r.error());
  return value;
}

std::vector<uint8_t> copy_of(Bytes b) { return std::vector<uint8_t>(b.begin(), b.end()); }

}  // namespace

int SoundType::rate() const {
  switch (format) {
    case SoundFormat::Nellymoser16k:
    case SoundFormat::Speex:
      return 16000;
    case SoundFormat::Nellymoser8k:
      return 8000;
    case SoundFormat::PcmNative:
    case SoundFormat::Adpcm:
    case SoundFormat::Mp3:
    case SoundFormat::PcmLittle:
    case SoundFormat::Nellymoser:
    case SoundFormat::G711ALaw:
    case SoundFormat::G711MuLaw:
      break;
  }
  // For the other formats the two-bit code picks the rate, so code 2 gives 22050. The mask keeps
  // the index inside the table.
  static constexpr int kRates[] = {5512, 11025, 22050, 44100};
  return kRates[rate_code & 3];
}

SoundType read_sound_type(uint8_t bits) {
  SoundType t;
  // The byte 0x2f splits into format 2, rate code 3, sixteen-bit and stereo.
  t.format = static_cast<SoundFormat>(bits >> 4);
  t.rate_code = (bits >> 2) & 3;
  t.sixteen_bit = bits & 2;
  t.stereo = bits & 1;
  return t;
}

SoundInfo read_sound_info(ByteReader& r) {
  SoundInfo info;
  uint8_t flags = r.u8();
  info.sync_stop = flags & 0x20;
  info.sync_no_multiple = flags & 0x10;
  // The optional fields come in the order of their flag bits, starting at the lowest.
  if (flags & 0x01) info.in_point = r.u32();
  if (flags & 0x02) info.out_point = r.u32();
  if (flags & 0x04) info.loop_count = r.u16();
  if (flags & 0x08) {
    uint8_t n = r.u8();
    std::vector<EnvelopePoint> points;
    for (uint8_t i = 0; i < n && r.ok(); ++i) {
      EnvelopePoint p;
      p.pos44 = r.u32();
      p.left = r.u16();
      p.right = r.u16();
      // A point cut off by the end of the data is not stored.
      if (r.ok() && points.size() < kMaxEnvelopePoints) points.push_back(p);
    }
    info.envelope = std::move(points);
  }
  return info;
}

Expected<DefineSound> read_define_sound(ByteReader& r) {
  DefineSound out;
  out.id = r.u16();
  out.type = read_sound_type(r.u8());
  out.sample_count = r.u32();
  out.data = copy_of(r.rest());
  return finish(r, std::move(out));
}

Expected<StartSound> read_start_sound(ByteReader& r, uint8_t version) {
  StartSound out;
  out.version = version;
  if (version == 1) {
    out.sound_id = r.u16();
  } else {
    out.class_name = r.cstring();
  }
  out.info = read_sound_info(r);
  return finish(r, std::move(out));
}

Expected<SoundStreamHead> read_sound_stream_head(ByteReader& r, uint8_t version) {
  SoundStreamHead out;
  out.version = version;
  // The upper four bits are masked off, so the playback type ends up with format value 0 whatever
  // the tag holds there.
  out.playback = read_sound_type(r.u8() & 0x0f);
  out.stream = read_sound_type(r.u8());
  out.samples_per_block = r.u16();
  // Some tools leave the seek field out of short heads; a head without it reads as 0.
  if (out.stream.format == SoundFormat::Mp3) out.latency_seek = r.remaining() >= 2 ? r.s16() : 0;
  return finish(r, out);
}

Expected<SoundStreamBlock> read_sound_stream_block(ByteReader& r) {
  return finish(r, SoundStreamBlock{copy_of(r.rest())});
}

Expected<DefineButtonSound> read_define_button_sound(ByteReader& r) {
  DefineButtonSound out;
  out.button_id = r.u16();
  for (ButtonSound* s : {&out.over_up_to_idle, &out.idle_to_over_up, &out.over_up_to_over_down,
                         &out.over_down_to_over_up}) {
    s->sound_id = r.u16();
    // A zero id has no SoundInfo behind it; reading one anyway would swallow the id of the next
    // transition.
    if (s->sound_id != 0) s->info = read_sound_info(r);
  }
  return finish(r, std::move(out));
}

}  // namespace vantorel::player::swf
