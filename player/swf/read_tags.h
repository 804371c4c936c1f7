#pragma once
// Readers of the bitmap tags and of the small control and script tags.

#include "player/base/byte_reader.h"
#include "player/base/expected.h"
#include "player/swf/tags.h"

namespace vantorel::player::swf {

Expected<DefineBitsJpeg> read_define_bits_jpeg(ByteReader& r, uint8_t version);
Expected<JpegTables> read_jpeg_tables(ByteReader& r);
Expected<DefineBitsLossless> read_define_bits_lossless(ByteReader& r, uint8_t version);

Expected<SetBackgroundColor> read_set_background_color(ByteReader& r);
Expected<FrameLabel> read_frame_label(ByteReader& r);
Expected<FileAttributes> read_file_attributes(ByteReader& r);
Expected<DoAction> read_do_action(ByteReader& r);
Expected<DoInitAction> read_do_init_action(ByteReader& r);
Expected<ExportAssets> read_export_assets(ByteReader& r);
Expected<ImportAssets> read_import_assets(ByteReader& r, uint8_t version);
Expected<ScriptLimits> read_script_limits(ByteReader& r);
Expected<DefineScalingGrid> read_define_scaling_grid(ByteReader& r);
Expected<DefineFontInfo> read_define_font_info(ByteReader& r, uint8_t version);
// legacy: tag 72, which has no flags and no name.
Expected<DoAbc> read_do_abc(ByteReader& r, bool legacy);

}  // namespace vantorel::player::swf
