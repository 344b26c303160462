// Messages and answers composed piece by piece (the refusals of the command
// line, the runtime error line, --help): collected in a string, or handed to
// a byte sink a line at a time, so that each line leaves in one write.
#pragma once

#include <string>
#include <string_view>

#include "common/byte_sink.h"

namespace common {

class TextWriter {
 public:
  // Collects everything written, in text().
  TextWriter() = default;
  // Hands each completed line, and at flush what is held, to `sink`.
  explicit TextWriter(ByteSink& sink) : sink_(&sink) {}
  TextWriter(const TextWriter&) = delete;
  TextWriter& operator=(const TextWriter&) = delete;
  ~TextWriter() { flush(); }

  TextWriter& operator<<(std::string_view text);
  TextWriter& operator<<(char c);
  // Hands what is held to the sink. A write the sink refuses with the
  // runtime error stop marks the writer failed; its text is dropped.
  void flush();
  bool failed() const { return failed_; }
  // What is written and not yet handed on: everything, without a sink.
  const std::string& text() const { return text_; }

 private:
  std::string text_;
  ByteSink* sink_ = nullptr;
  bool failed_ = false;
};

}  // namespace common
