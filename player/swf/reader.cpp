/*
 * Turns the bytes of a Flash movie into a Movie: header, nested tags and a list of problems.
 * read_movie checks the signature, gets the uncompressed bytes from body_of, reads the stage,
 * frame rate and frame count, and hands the rest to TagListReader. There read_list cuts out one
 * tag at a time and read_tag picks the parser for its code; a sprite leads back into read_list one
 * level deeper. All levels share one memory total and one problem list, so a limit covers the
 * whole movie and not a single list.
 */
#include "player/swf/reader.h"

#include <algorithm>

#include "player/codec/inflate.h"
#include "player/codec/lzma.h"
#include "player/swf/read_basic.h"
#include "player/swf/read_morph.h"
#include "player/swf/read_place.h"
#include "player/swf/read_shape.h"
#include "player/swf/read_sound.h"
#include "player/swf/read_tags.h"
#include "player/swf/read_text.h"
#include "player/swf/record_size.h"

namespace vantorel::player::swf {
namespace {

// Three signature bytes, one version byte and four length bytes. These are stored uncompressed in
// all three forms of the file.
constexpr size_t kFileHeaderSize = 8;

// Lets parsers with different result types share the one return type of read_tag: an error passes
// through unchanged, a record is moved into the variant.
template <typename T>
Expected<TagBody> as_body(Expected<T> r) {
  if (!r) return Unexpected<Error>{r.error()};
  return TagBody(std::move(*r));
}

// Holds references to the limits and the movie, so both must outlive it. One instance reads one
// movie, because the memory total is never reset.
class TagListReader {
 public:
  TagListReader(const ReadLimits& limits, Movie& movie) : limits_(limits), movie_(movie) {}

  // Reads tags until End or the end of r. Returns false when the list was cut short.
  bool read_list(ByteReader& r, std::vector<Tag>& out, unsigned depth) {
    while (true) {
      // Running out of bytes here means that no End tag was seen, so even a list that stops neatly
      // between two tags counts as cut short.
      if (r.at_end() || over_budget_) return false;
      uint32_t offset = static_cast<uint32_t>(r.absolute_position());
      uint16_t code_and_length = r.u16();
      // The upper 10 bits are the code and the lower 6 the length: 0x0043 gives code 1 and length
      // 3. A length of 63 means that the real one follows in 32 bits, as in 0x00BF, which is code
      // 2 in the long form.
      uint16_t code = code_and_length >> 6;
      uint32_t length = code_and_length & 0x3f;
      if (length == 0x3f) length = r.u32();
      // One test covers both reads above, the short header and the optional long length.
      if (!r.ok()) {
        report(code, offset, "tag header cut short");
        return false;
      }
      if (code == static_cast<uint16_t>(TagCode::End)) return true;
      // Without a believable length there is no way to find the next header, so the list ends here
      // instead of skipping the tag. Inside a sprite the bytes left are those of the sprite's
      // body, not of the file.
      if (length > r.remaining()) {
        report(code, offset, "tag length " + std::to_string(length) + " exceeds the " +
                                 std::to_string(r.remaining()) + " bytes left");
        return false;
      }
      // Taking the sub-reader also moves r past the body. That is why a parser may fail, or leave
      // bytes unread, and the loop still continues at the next header.
      ByteReader body = r.sub(length);
      auto parsed = read_tag(code, body, depth);
      if (!parsed) {
        report(code, offset, parsed.error().message);
        continue;
      }
      Tag tag{code, offset, std::move(*parsed)};
      // For a sprite, its inner tags are already in the total by now, since read_tag has read
      // them; this adds the sprite's own record. The total is never lowered, so once an inner list
      // goes over the limit, the lists around it stop at this test too.
      record_memory_ += estimated_size(tag);
      if (record_memory_ > limits_.max_record_memory) {
        over_budget_ = true;
        report(code, offset, "the movie's records need more than " +
                                 std::to_string(limits_.max_record_memory >> 20) + " MiB; reading stops here");
        return false;
      }
      out.push_back(std::move(tag));
    }
  }

 private:
  // Adds one problem with a readable position. A code without a name comes out as "tag 700 (700)
  // at offset 21: ...". Once the list is full, the return comes before any text is built.
  void report(uint16_t code, uint32_t offset, const std::string& message) {
    if (movie_.problems.size() >= limits_.max_problems) return;
    std::string_view name = tag_name(code);
    std::string where = (name.empty() ? "tag " + std::to_string(code) : std::string(name)) +
                        " (" + std::to_string(code) + ") at offset " + std::to_string(offset);
    movie_.problems.push_back({code, offset, where + ": " + message});
  }

  // The top list has depth 0, so a limit of 16 admits sprites at depths 0 to 15. The inner list's
  // result is ignored on purpose of keeping partial content: a sprite without its End tag still
  // yields the tags read, and does not by itself mark the movie as truncated.
  Expected<TagBody> read_sprite(ByteReader& r, unsigned depth) {
    if (depth >= limits_.max_sprite_depth) return make_error("sprites nested too deeply");
    DefineSprite s;
    s.id = r.u16();
    s.frame_count = r.u16();
    if (!r.ok()) return make_error(r.error());
    // Must be taken before read_list, which uses up r.
    s.list_bytes = static_cast<uint32_t>(r.remaining());
    read_list(r, s.tags, depth + 1);
    return TagBody(std::move(s));
  }

  // The number handed to a parser is the tag's version, as related tags share one parser. A code
  // outside the enumeration matches no case and ends up as a RawTag, like the group at the end.
  // There is no default case, so compilers that check enum switches can point out a new TagCode
  // left unhandled.
  Expected<TagBody> read_tag(uint16_t code, ByteReader& r, unsigned depth) {
    switch (static_cast<TagCode>(code)) {
      case TagCode::ShowFrame: return TagBody(ShowFrame{});
      case TagCode::DefineShape: return as_body(read_define_shape(r, 1));
      case TagCode::DefineShape2: return as_body(read_define_shape(r, 2));
      case TagCode::DefineShape3: return as_body(read_define_shape(r, 3));
      case TagCode::DefineShape4: return as_body(read_define_shape(r, 4));
      case TagCode::DefineMorphShape: return as_body(read_define_morph_shape(r, 1));
      case TagCode::DefineMorphShape2: return as_body(read_define_morph_shape(r, 2));
      case TagCode::PlaceObject: return as_body(read_place_object(r, 1));
      case TagCode::PlaceObject2: return as_body(read_place_object(r, 2));
      case TagCode::PlaceObject3: return as_body(read_place_object(r, 3));
      case TagCode::RemoveObject: return as_body(read_remove_object(r, 1));
      case TagCode::RemoveObject2: return as_body(read_remove_object(r, 2));
      case TagCode::DefineBits: return as_body(read_define_bits_jpeg(r, 1));
      case TagCode::DefineBitsJpeg2: return as_body(read_define_bits_jpeg(r, 2));
      case TagCode::DefineBitsJpeg3: return as_body(read_define_bits_jpeg(r, 3));
      case TagCode::DefineBitsJpeg4: return as_body(read_define_bits_jpeg(r, 4));
      case TagCode::JpegTables: return as_body(read_jpeg_tables(r));
      case TagCode::DefineBitsLossless: return as_body(read_define_bits_lossless(r, 1));
      case TagCode::DefineBitsLossless2: return as_body(read_define_bits_lossless(r, 2));
      case TagCode::SetBackgroundColor: return as_body(read_set_background_color(r));
      case TagCode::FrameLabel: return as_body(read_frame_label(r));
      case TagCode::FileAttributes: return as_body(read_file_attributes(r));
      case TagCode::DoAction: return as_body(read_do_action(r));
      case TagCode::DoInitAction: return as_body(read_do_init_action(r));
      case TagCode::DoAbc: return as_body(read_do_abc(r, false));
      case TagCode::DoAbcLegacy: return as_body(read_do_abc(r, true));
      case TagCode::DefineSprite: return read_sprite(r, depth);
      case TagCode::DefineFont: return as_body(read_define_font(r, 1));
      case TagCode::DefineFont2: return as_body(read_define_font(r, 2));
      case TagCode::DefineFont3: return as_body(read_define_font(r, 3));
      case TagCode::DefineText: return as_body(read_define_text(r, 1));
      case TagCode::DefineText2: return as_body(read_define_text(r, 2));
      case TagCode::DefineEditText: return as_body(read_define_edit_text(r));
      case TagCode::DefineButton: return as_body(read_define_button(r, 1));
      case TagCode::DefineButton2: return as_body(read_define_button(r, 2));
      case TagCode::ExportAssets: return as_body(read_export_assets(r));
      case TagCode::ImportAssets: return as_body(read_import_assets(r, 1));
      case TagCode::ImportAssets2: return as_body(read_import_assets(r, 2));
      case TagCode::ScriptLimits: return as_body(read_script_limits(r));
      case TagCode::DefineScalingGrid: return as_body(read_define_scaling_grid(r));
      case TagCode::DefineFontInfo: return as_body(read_define_font_info(r, 1));
      case TagCode::DefineFontInfo2: return as_body(read_define_font_info(r, 2));
      case TagCode::DefineSound: return as_body(read_define_sound(r));
      case TagCode::StartSound: return as_body(read_start_sound(r, 1));
      case TagCode::StartSound2: return as_body(read_start_sound(r, 2));
      case TagCode::SoundStreamHead: return as_body(read_sound_stream_head(r, 1));
      case TagCode::SoundStreamHead2: return as_body(read_sound_stream_head(r, 2));
      case TagCode::SoundStreamBlock: return as_body(read_sound_stream_block(r));
      case TagCode::DefineButtonSound: return as_body(read_define_button_sound(r));
      // Kept as stored for the parts of the engine that interpret them.
      case TagCode::End:
      case TagCode::DefineButtonCxform:
      case TagCode::Protect:
      case TagCode::EnableDebugger:
      case TagCode::DefineVideoStream:
      case TagCode::VideoFrame:
      case TagCode::EnableDebugger2:
      case TagCode::SetTabIndex:
      case TagCode::DefineFontAlignZones:
      case TagCode::CsmTextSettings:
      case TagCode::SymbolClass:
      case TagCode::Metadata:
      case TagCode::DefineSceneAndFrameLabelData:
      case TagCode::DefineBinaryData:
      case TagCode::DefineFontName:
      case TagCode::DefineFont4:
      case TagCode::EnableTelemetry:
        break;
    }
    // The bytes are copied because r only views the uncompressed buffer, which read_movie frees
    // when it returns.
    Bytes rest = r.rest();
    return TagBody(RawTag{ByteVector(rest.begin(), rest.end())});
  }

  const ReadLimits& limits_;
  Movie& movie_;
  size_t record_memory_ = 0;
  bool over_budget_ = false;
};

// The stage's rectangle at its longest (5 bits of size, 4 fields of 31 bits), the frame rate
// and the frame count.
constexpr uint32_t kLongestMovieHeader = 17 + 2 + 2;

// The uncompressed bytes after the 8-byte file header, cut to the declared length as Flash
// Player does (a file longer than it says plays only the declared part).
Expected<std::vector<uint8_t>> body_of(Bytes file, const Header& h, const ReadLimits& limits,
                                       bool& truncated) {
  // The declared length includes the file header, so 100 means 92 bytes of body. Anything below 8
  // becomes 0 instead of wrapping round to a huge number.
  uint64_t declared = h.file_length >= kFileHeaderSize ? h.file_length - kFileHeaderSize : 0;
  size_t limit = static_cast<size_t>(std::min<uint64_t>(declared, limits.max_uncompressed_size));
  // Needs a file of at least 8 bytes; read_movie has made sure of that by reading the whole header
  // first.
  Bytes rest = file.subspan(kFileHeaderSize);
  Expected<codec::InflateResult> out = codec::InflateResult{};
  switch (h.compression) {
    case Compression::None: {
      Bytes cut = rest.first(std::min(rest.size(), limit));
      // The last field says that the size limit, not the declared length, did the cutting. A file
      // that is merely longer than it declares is cut without complaint.
      out = codec::InflateResult{std::vector<uint8_t>(cut.begin(), cut.end()), false,
                                 declared > limit && rest.size() > limit};
      break;
    }
    case Compression::Zlib:
      out = codec::inflate_zlib(rest, limit);
      break;
    case Compression::Lzma: {
      ByteReader r(rest, kFileHeaderSize);
      r.u32();  // compressed length: the stream's own end tells more reliably
      Bytes props = r.bytes(5);
      if (!r.ok()) return make_error("LZMA header cut short");
      // The data starts after the 4-byte length and 5 property bytes, at offset 17 of the file.
      // The decoder gets the declared size as well as the limit, which may be smaller.
      out = codec::decompress_lzma(props, r.rest(), declared, limit);
      break;
    }
  }
  if (!out) return make_error(out.error().message);
  // A large declared length alone is no error: with a 256 MiB limit, a header that claims 300 MiB
  // passes as long as the data itself stays within the limit.
  if (out->exceeded && declared > limits.max_uncompressed_size) {
    return make_error("movie larger than " + std::to_string(limits.max_uncompressed_size) +
                      " bytes uncompressed");
  }
  truncated = out->truncated;
  return std::move(out->data);
}

}  // namespace

Expected<Movie> read_movie(std::span<const uint8_t> file, const ReadLimits& limits) {
  ByteReader head(file);
  // Initializers in braces are evaluated from left to right, so the three reads keep the file's
  // order. Function arguments would not guarantee that.
  uint8_t sig[3] = {head.u8(), head.u8(), head.u8()};
  Movie movie;
  Header& h = movie.header;
  h.version = head.u8();
  h.file_length = head.u32();
  if (!head.ok() || sig[1] != 'W' || sig[2] != 'S') return make_error("not a Flash movie");
  switch (sig[0]) {
    case 'F': h.compression = Compression::None; break;
    case 'C': h.compression = Compression::Zlib; break;
    case 'Z': h.compression = Compression::Lzma; break;
    default: return make_error("not a Flash movie");
  }
  bool cut = false;
  auto body = body_of(file, h, limits, cut);
  if (!body) return make_error(body.error().message);
  if (cut) movie.problems.push_back({0, 0, "compressed data ends early"});
  // Counts the file header too, so it compares directly with the declared file_length.
  movie.loaded_length = static_cast<uint32_t>(std::min<uint64_t>(kFileHeaderSize + body->size(), UINT32_MAX));

  // The base of 8 makes tag offsets count from the start of the uncompressed file. r views body,
  // which must stay alive until the tags are read.
  ByteReader r(*body, kFileHeaderSize);
  h.stage = read_rect(r);
  h.frame_rate = r.fixed8();
  h.frame_count = r.u16();
  if (!r.ok() && h.file_length < kFileHeaderSize + kLongestMovieHeader) {
    // A declared length too small to hold even the stage's size (0, say): Flash Player plays
    // an empty movie of the stage the file describes. Its tags are not read.
    Header whole = h;
    // Makes the limit 29 - 8 = 21 bytes, enough for the longest movie header. With a declared
    // length of 0, the first call gave an empty body and this one gives up to 21 bytes. Only the
    // copy is changed, so h keeps the length that the file states.
    whole.file_length = kFileHeaderSize + kLongestMovieHeader;
    bool short_anyway = false;
    auto head_bytes = body_of(file, whole, limits, short_anyway);
    if (!head_bytes) return make_error(head_bytes.error().message);
    ByteReader again(*head_bytes, kFileHeaderSize);
    h.stage = read_rect(again);
    h.frame_rate = again.fixed8();
    h.frame_count = again.u16();
    if (!again.ok()) return make_error("movie header cut short");
    movie.problems.push_back({0, 0, "file length in the header is too small: " + std::to_string(h.file_length)});
    movie.truncated = true;
    return movie;
  }
  // Reached when the declared length had room for the longest header, yet the data ended before
  // the frame count.
  if (!r.ok()) return make_error("movie header cut short");
  TagListReader tags(limits, movie);
  // Truncated means that the top list stopped before its End tag. Tags that were reported and
  // skipped do not count, as long as End is reached.
  movie.truncated = !tags.read_list(r, movie.tags, 0);
  return movie;
}

}  // namespace vantorel::player::swf
