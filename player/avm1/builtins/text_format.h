#pragma once
// TextFormat objects, which TextField's format methods take and give.

#include "player/avm1/text_host.h"
#include "player/avm1/vm.h"

namespace vantorel::player::avm1::builtins {

class TextFormatObject : public Object {
 public:
  using Object::Object;
  FieldFormat format;
};

// Null when v is no TextFormat.
TextFormatObject* as_text_format(const Value& v);
// A new TextFormat holding format.
Value make_text_format(Vm& vm, const FieldFormat& format);
// A StyleSheet's styles by selector (".name" a class, else a tag's name), each as the
// TextFormat its transform() gives; none for anything else.
std::vector<std::pair<std::string, FieldFormat>> style_sheet_formats(Vm& vm, Object* sheet);

}  // namespace vantorel::player::avm1::builtins
