/*
 * Reads the bitmap tags and the small control, script and font info tags. Each reader takes the
 * fixed fields in stream order and, where a tag ends in a payload such as image data or bytecode,
 * copies all remaining bytes undecoded into the result. Most field reads go unchecked because the
 * reader remembers a failure, and finish turns it into an error at the end.
 */
#include "player/swf/read_tags.h"

#include "player/swf/read_basic.h"

namespace vantorel::player::swf {
namespace {

ByteVector copy_of(Bytes b) { return ByteVector(b.begin(), b.end()); }

// Call it after the last read: failures later than this test would go unreported.
template <typename T>
Expected<T> finish(ByteReader& r, T value) {
  if (!r.ok()) return make_error(r.error());
  return value;
}

}  // namespace

Expected<DefineBitsJpeg> read_define_bits_jpeg(ByteReader& r, uint8_t version) {
  DefineBitsJpeg out;
  out.version = version;
  out.id = r.u16();
  // These versions have no alpha data, so the whole rest of the tag is the image.
  if (version <= 2) {
    out.image = copy_of(r.rest());
    return finish(r, std::move(out));
  }
  // Counted from the end of the header, so it is also the length of the JPEG data. With 100 bytes
  // left and an offset of 80, the image gets 80 bytes and the alpha data 20.
  uint32_t alpha_offset = r.u32();
  if (version == 4) out.deblocking = r.fixed8();
  // Has to follow the deblocking field, so that remaining() counts image and alpha bytes alone.
  // There is no return here; finish reports the failure.
  if (r.ok() && alpha_offset > r.remaining()) {
    r.fail("JPEG data size " + std::to_string(alpha_offset) + " exceeds the tag");
  }
  out.image = copy_of(r.bytes(alpha_offset));
  out.alpha = copy_of(r.rest());
  return finish(r, std::move(out));
}

Expected<JpegTables> read_jpeg_tables(ByteReader& r) {
  return finish(r, JpegTables{copy_of(r.rest())});
}

Expected<DefineBitsLossless> read_define_bits_lossless(ByteReader& r, uint8_t version) {
  DefineBitsLossless out;
  out.version = version;
  out.id = r.u16();
  uint8_t format = r.u8();
  out.width = r.u16();
  out.height = r.u16();
  // Checked before the switch so that a truncated header gives the reader's error and not one
  // about the format.
  if (!r.ok()) return make_error(r.error());
  switch (format) {
    case 3:
      out.format = LosslessFormat::ColorMapped8;
      // The table size is stored less one: a byte of 255 means 256 colours, which would not fit in
      // 8 bits.
      out.color_table_size = static_cast<uint16_t>(r.u8() + 1);
      break;
    case 4:
      out.format = LosslessFormat::Rgb15;
      break;
    case 5:
      out.format = LosslessFormat::Rgb24;
      break;
    default:
      return make_error("unknown lossless bitmap format " + std::to_string(format));
  }
  out.data = copy_of(r.rest());
  return finish(r, std::move(out));
}

Expected<SetBackgroundColor> read_set_background_color(ByteReader& r) {
  return finish(r, SetBackgroundColor{read_rgb(r)});
}

Expected<FrameLabel> read_frame_label(ByteReader& r) {
  FrameLabel out;
  out.name = r.cstring();
  // The anchor byte is optional, and a tag that ends after the name is valid. Values other than 1
  // don't count as an anchor.
  if (r.ok() && !r.at_end()) out.named_anchor = r.u8() == 1;
  return finish(r, std::move(out));
}

Expected<FileAttributes> read_file_attributes(ByteReader& r) {
  // Only the first byte carries flags; short tags occur in the wild and read the same.
  uint8_t b = r.u8();
  FileAttributes out;
  out.use_direct_blit = b & 0x40;
  out.use_gpu = b & 0x20;
  out.has_metadata = b & 0x10;
  out.actionscript3 = b & 0x08;
  out.use_network = b & 0x01;
  return finish(r, out);
}

Expected<DoAction> read_do_action(ByteReader& r) { return finish(r, DoAction{copy_of(r.rest())}); }

Expected<DoInitAction> read_do_init_action(ByteReader& r) {
  DoInitAction out;
  out.sprite_id = r.u16();
  out.actions = copy_of(r.rest());
  return finish(r, std::move(out));
}

namespace {

std::vector<AssetName> read_asset_names(ByteReader& r) {
  std::vector<AssetName> out;
  uint16_t n = r.u16();
  for (uint16_t i = 0; i < n && r.ok(); ++i) {
    AssetName a;
    a.id = r.u16();
    a.name = r.cstring();
    // An entry whose id or name was cut off is dropped. The failure stays in r for the caller's
    // finish to report.
    if (r.ok()) out.push_back(std::move(a));
  }
  return out;
}

}  // namespace

Expected<ExportAssets> read_export_assets(ByteReader& r) {
  ExportAssets out;
  out.assets = read_asset_names(r);
  return finish(r, std::move(out));
}

Expected<ImportAssets> read_import_assets(ByteReader& r, uint8_t version) {
  ImportAssets out;
  out.version = version;
  out.url = r.cstring();
  if (version >= 2) r.skip(2);  // reserved: 1, then 0
  out.assets = read_asset_names(r);
  return finish(r, std::move(out));
}

Expected<ScriptLimits> read_script_limits(ByteReader& r) {
  ScriptLimits out;
  out.max_recursion_depth = r.u16();
  out.timeout_seconds = r.u16();
  return finish(r, out);
}

Expected<DefineScalingGrid> read_define_scaling_grid(ByteReader& r) {
  DefineScalingGrid out;
  out.character_id = r.u16();
  out.splitter = read_rect(r);
  return finish(r, out);
}

Expected<DefineFontInfo> read_define_font_info(ByteReader& r, uint8_t version) {
  DefineFontInfo out;
  out.version = version;
  out.font_id = r.u16();
  // The name has a length byte in front. Zero bytes at its end are stripped, so a length of 6 that
  // includes one terminator gives five characters.
  Bytes name = r.bytes(r.u8());
  out.name.assign(name.begin(), name.end());
  while (!out.name.empty() && out.name.back() == '\0') out.name.pop_back();
  uint8_t flags = r.u8();
  out.small_text = flags & 0x20;
  out.shift_jis = flags & 0x10;
  out.ansi = flags & 0x08;
  out.italic = flags & 0x04;
  out.bold = flags & 0x02;
  out.wide_codes = flags & 0x01;
  if (version >= 2) out.language = r.u8();
  // No count is stored: codes run to the end of the tag. With wide codes and 5 bytes left, two
  // codes are read and the odd byte is ignored.
  while (r.ok() && r.remaining() >= (out.wide_codes ? 2u : 1u)) {
    out.codes.push_back(out.wide_codes ? r.u16() : r.u8());
  }
  return finish(r, std::move(out));
}

Expected<DoAbc> read_do_abc(ByteReader& r, bool legacy) {
  DoAbc out;
  // Legacy tags start straight with the bytecode, so looking for flags and a name would eat its
  // first bytes.
  if (!legacy) {
    out.flags = r.u32();
    out.name = r.cstring();
  }
  out.abc = copy_of(r.rest());
  return finish(r, std::move(out));
}

}  // namespace vantorel::player::swf
