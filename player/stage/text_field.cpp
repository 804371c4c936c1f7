#include "player/stage/text_field.h"

#include "player/stage/timeline.h"

namespace vantorel::player::stage {

TextField::TextField(StageContext* context, Timeline* parent, const swf::DefineEditText& definition)
    : context_(context), parent_(parent), id_(context->next_id++), defined_as_(definition.id),
      def_(definition) {
  context_->fields[id_] = this;
  html = def_.html;
  original_text_ = def_.initial_text;
  original_html_ = def_.html;
  if (def_.auto_size) auto_size = "left";
}

TextField::~TextField() { context_->fields.erase(id_); }

const Character& TextField::character(const Library& library) {
  if (!laid_out_) {
    laid_out_.emplace(library.lay_out_field(def_, defined_as_));
  }
  return *laid_out_;
}

}  // namespace vantorel::player::stage
