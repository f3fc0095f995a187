#include "base/text_sink.h"

bool TextSink::Drain() {
  if (!failed_ && target_ && !text_.empty() && !target_(text_)) failed_ = true;
  // The buffer keeps its room for the next chunk.
  if (target_ || failed_) text_.clear();
  return !failed_;
}
