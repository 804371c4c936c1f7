#pragma once
// Bodies of the sound tags, and the SWF-side wrapping of sound data for fixtures.

#include <cstdint>
#include <vector>

#include "player/swf/sound_records.h"
#include "tools/swfwriter/bit_writer.h"

namespace vantorel::swfwriter {

namespace swf = player::swf;

uint8_t sound_type_bits(const swf::SoundType& t);
void write_sound_info(ByteWriter& w, const swf::SoundInfo& info);

std::vector<uint8_t> define_sound_body(const swf::DefineSound& s);
std::vector<uint8_t> start_sound_body(const swf::StartSound& s);
std::vector<uint8_t> sound_stream_head_body(const swf::SoundStreamHead& h);
std::vector<uint8_t> define_button_sound_body(const swf::DefineButtonSound& b);

// The sound data of an MP3 stream block: sample count, seek samples, then the frames.
std::vector<uint8_t> mp3_stream_block(uint16_t sample_count, int16_t seek, const std::vector<uint8_t>& frames);

}  // namespace vantorel::swfwriter
