/*
 * Turns a tag's numeric code into readable text through one switch whose results are string
 * literals. It keeps no state and allocates nothing, so calls may come in any order and from
 * several threads at once. A code without a case gives an empty view instead of an error, which
 * leaves the caller to decide how to show an unknown tag.
 */
#include "player/swf/tag_code.h"

namespace vantorel::player::swf {

// The view points at a literal with static storage, so it stays valid for the whole run and may be
// kept without a copy.
std::string_view tag_name(uint16_t code) {
  // There is no default label, so a compiler that warns about unhandled enumerators can point out
  // a code added to the enum but not here.
  switch (static_cast<TagCode>(code)) {
    case TagCode::End: return "End";
    case TagCode::ShowFrame: return "ShowFrame";
    case TagCode::DefineShape: return "DefineShape";
    case TagCode::PlaceObject: return "PlaceObject";
    case TagCode::RemoveObject: return "RemoveObject";
    case TagCode::DefineBits: return "DefineBits";
    case TagCode::DefineButton: return "DefineButton";
    // The text follows the enumerator's spelling, not the capitals of the SWF format's own
    // JPEGTables; a search of the output has to use this form.
    case TagCode::JpegTables: return "JpegTables";
    case TagCode::SetBackgroundColor: return "SetBackgroundColor";
    case TagCode::DefineFont: return "DefineFont";
    case TagCode::DefineText: return "DefineText";
    case TagCode::DoAction: return "DoAction";
    case TagCode::DefineFontInfo: return "DefineFontInfo";
    case TagCode::DefineSound: return "DefineSound";
    case TagCode::StartSound: return "StartSound";
    case TagCode::DefineButtonSound: return "DefineButtonSound";
    case TagCode::SoundStreamHead: return "SoundStreamHead";
    case TagCode::SoundStreamBlock: return "SoundStreamBlock";
    case TagCode::DefineBitsLossless: return "DefineBitsLossless";
    case TagCode::DefineBitsJpeg2: return "DefineBitsJpeg2";
    case TagCode::DefineShape2: return "DefineShape2";
    case TagCode::DefineButtonCxform: return "DefineButtonCxform";
    case TagCode::Protect: return "Protect";
    // Versions keep separate names here although they share one PlaceObject record, where only the
    // version field tells them apart.
    case TagCode::PlaceObject2: return "PlaceObject2";
    case TagCode::RemoveObject2: return "RemoveObject2";
    case TagCode::DefineShape3: return "DefineShape3";
    case TagCode::DefineText2: return "DefineText2";
    case TagCode::DefineButton2: return "DefineButton2";
    case TagCode::DefineBitsJpeg3: return "DefineBitsJpeg3";
    case TagCode::DefineBitsLossless2: return "DefineBitsLossless2";
    case TagCode::DefineEditText: return "DefineEditText";
    case TagCode::DefineSprite: return "DefineSprite";
    case TagCode::FrameLabel: return "FrameLabel";
    case TagCode::SoundStreamHead2: return "SoundStreamHead2";
    case TagCode::DefineMorphShape: return "DefineMorphShape";
    case TagCode::DefineFont2: return "DefineFont2";
    case TagCode::ExportAssets: return "ExportAssets";
    case TagCode::ImportAssets: return "ImportAssets";
    case TagCode::EnableDebugger: return "EnableDebugger";
    case TagCode::DoInitAction: return "DoInitAction";
    case TagCode::DefineVideoStream: return "DefineVideoStream";
    case TagCode::VideoFrame: return "VideoFrame";
    case TagCode::DefineFontInfo2: return "DefineFontInfo2";
    case TagCode::EnableDebugger2: return "EnableDebugger2";
    case TagCode::ScriptLimits: return "ScriptLimits";
    case TagCode::SetTabIndex: return "SetTabIndex";
    case TagCode::FileAttributes: return "FileAttributes";
    case TagCode::PlaceObject3: return "PlaceObject3";
    case TagCode::ImportAssets2: return "ImportAssets2";
    // Code 72, the older form without flags and name; it shares the DoAbc record with the later
    // tag, so the name shows which of the two was stored.
    case TagCode::DoAbcLegacy: return "DoAbcLegacy";
    case TagCode::DefineFontAlignZones: return "DefineFontAlignZones";
    case TagCode::CsmTextSettings: return "CsmTextSettings";
    case TagCode::DefineFont3: return "DefineFont3";
    case TagCode::SymbolClass: return "SymbolClass";
    case TagCode::Metadata: return "Metadata";
    case TagCode::DefineScalingGrid: return "DefineScalingGrid";
    case TagCode::DoAbc: return "DoAbc";
    case TagCode::DefineShape4: return "DefineShape4";
    case TagCode::DefineMorphShape2: return "DefineMorphShape2";
    case TagCode::DefineSceneAndFrameLabelData: return "DefineSceneAndFrameLabelData";
    case TagCode::DefineBinaryData: return "DefineBinaryData";
    case TagCode::DefineFontName: return "DefineFontName";
    case TagCode::StartSound2: return "StartSound2";
    case TagCode::DefineBitsJpeg4: return "DefineBitsJpeg4";
    // Having a name does not mean having a typed record: this tag's body stays a RawTag.
    case TagCode::DefineFont4: return "DefineFont4";
    case TagCode::EnableTelemetry: return "EnableTelemetry";
  }
  // Reached by codes that match no case, which Tag::code may hold. The view has size 0 and a null
  // data pointer, so test empty() before passing data() to a C string function.
  return {};
}

}  // namespace vantorel::player::swf
