#pragma once

#include "player/base/byte_reader.h"
#include "player/base/expected.h"
#include "player/swf/tags.h"

namespace vantorel::player::swf {

Expected<PlaceObject> read_place_object(ByteReader& r, uint8_t version);
Expected<RemoveObject> read_remove_object(ByteReader& r, uint8_t version);
// Length in bytes of the FILTERLIST at the reader's position (which is not moved), or an
// error when it runs past the end.
Expected<size_t> filter_list_length(Bytes data);

}  // namespace vantorel::player::swf
