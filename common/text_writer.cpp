/*
 * Pieces gather in text_; with a sink, a piece that ends in a newline sends out all that is held.
 */
#include "common/text_writer.h"

#include "common/errors.h"

namespace common {

TextWriter& TextWriter::operator<<(std::string_view text) {
  text_.append(text);
  // Only the piece's last character counts: "a\nb" stays held.
  if (sink_ && text.ends_with('\n')) flush();
  return *this;
}

TextWriter& TextWriter::operator<<(char c) {
  text_.push_back(c);
  if (sink_ && c == '\n') flush();
  return *this;
}

STATS_CATCHES_EXCEPTIONS void TextWriter::flush() {
  if (!sink_ || text_.empty()) return;
  try {
    sink_->write(text_);
    sink_->flush();
  } catch (const RuntimeError&) {
    failed_ = true;
  }
  text_.clear();
}

}  // namespace common
