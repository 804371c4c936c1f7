/*
 * Lists each video object in its context under a fresh id while it lives; the context must outlive
 * it.
 */
#include "player/stage/video_object.h"

#include "player/stage/timeline.h"

namespace vantorel::player::stage {

VideoObject::VideoObject(StageContext* context, Timeline* parent)
    : context_(context), parent_(parent), id_(context->next_id++) {
  context_->videos[id_] = this;
}

VideoObject::~VideoObject() { context_->videos.erase(id_); }

}  // namespace vantorel::player::stage
