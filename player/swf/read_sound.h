#pragma once
// Readers of the sound tags (sound_records.h).

#include "player/base/byte_reader.h"
#include "player/base/expected.h"
#include "player/swf/sound_records.h"

namespace vantorel::player::swf {

// Envelopes longer than this are cut: a real one has a handful of points.
constexpr size_t kMaxEnvelopePoints = 255;

SoundType read_sound_type(uint8_t bits);
SoundInfo read_sound_info(ByteReader& r);

Expected<DefineSound> read_define_sound(ByteReader& r);
Expected<StartSound> read_start_sound(ByteReader& r, uint8_t version);
Expected<SoundStreamHead> read_sound_stream_head(ByteReader& r, uint8_t version);
Expected<SoundStreamBlock> read_sound_stream_block(ByteReader& r);
Expected<DefineButtonSound> read_define_button_sound(ByteReader& r);

}  // namespace vantorel::player::swf
