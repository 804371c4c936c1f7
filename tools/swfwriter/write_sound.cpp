/*
 * Builds the bodies of the sound tags: definitions, starts, stream heads, stream blocks and button
 * sounds. Two helpers carry the shared parts: sound_type_bits packs a format into one byte, and
 * write_sound_info writes the playback settings for started sounds and button sounds alike.
 */
#include "tools/swfwriter/write_sound.h"

namespace vantorel::swfwriter {

uint8_t sound_type_bits(const swf::SoundType& t) {
  // Format 2 with rate code 3, sixteen bits and stereo gives 0x2F.
  return static_cast<uint8_t>((static_cast<unsigned>(t.format) << 4) | ((t.rate_code & 3u) << 2) |
                              (t.sixteen_bit ? 2u : 0u) | (t.stereo ? 1u : 0u));
}

void write_sound_info(ByteWriter& w, const swf::SoundInfo& i) {
  // The low four flags come from which optional values are set, so they match the fields written
  // below. An in point and a loop count alone give 0x05.
  w.u8(static_cast<uint8_t>((i.sync_stop ? 0x20 : 0) | (i.sync_no_multiple ? 0x10 : 0) |
                            (i.envelope ? 0x08 : 0) | (i.loop_count ? 0x04 : 0) |
                            (i.out_point ? 0x02 : 0) | (i.in_point ? 0x01 : 0)));
  if (i.in_point) w.u32(*i.in_point);
  if (i.out_point) w.u32(*i.out_point);
  if (i.loop_count) w.u16(*i.loop_count);
  if (i.envelope) {
    w.u8(static_cast<uint8_t>(i.envelope->size()));
    for (const auto& p : *i.envelope) {
      w.u32(p.pos44);
      w.u16(p.left);
      w.u16(p.right);
    }
  }
}

std::vector<uint8_t> define_sound_body(const swf::DefineSound& s) {
  ByteWriter w;
  w.u16(s.id);
  w.u8(sound_type_bits(s.type));
  w.u32(s.sample_count);
  w.bytes(s.data);
  return std::move(w.data());
}

std::vector<uint8_t> start_sound_body(const swf::StartSound& s) {
  ByteWriter w;
  if (s.version == 1) {
    w.u16(s.sound_id);
  } else {
    w.cstring(s.class_name);
  }
  write_sound_info(w, s.info);
  return std::move(w.data());
}

std::vector<uint8_t> sound_stream_head_body(const swf::SoundStreamHead& h) {
  ByteWriter w;
  // Clears the format bits: the playback half carries only rate, sample size and channels.
  w.u8(sound_type_bits(h.playback) & 0x0f);
  w.u8(sound_type_bits(h.stream));
  w.u16(h.samples_per_block);
  // An MP3 stream head has this extra field, so a missing value is written as 0 rather than left
  // out.
  if (h.stream.format == swf::SoundFormat::Mp3) w.s16(h.latency_seek.value_or(0));
  return std::move(w.data());
}

std::vector<uint8_t> define_button_sound_body(const swf::DefineButtonSound& b) {
  ByteWriter w;
  w.u16(b.button_id);
  // The order is fixed, since the entries carry no label of their own.
  for (const swf::ButtonSound* s : {&b.over_up_to_idle, &b.idle_to_over_up, &b.over_up_to_over_down,
                                    &b.over_down_to_over_up}) {
    w.u16(s->sound_id);
    // A sound id of 0 stands for no sound and has no settings after it, so a button without sounds
    // takes 10 bytes.
    if (s->sound_id != 0) write_sound_info(w, s->info);
  }
  return std::move(w.data());
}

std::vector<uint8_t> mp3_stream_block(uint16_t sample_count, int16_t seek, const std::vector<uint8_t>& frames) {
  ByteWriter w;
  w.u16(sample_count);
  w.s16(seek);
  w.bytes(frames);
  return std::move(w.data());
}

}  // namespace vantorel::swfwriter
