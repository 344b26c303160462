/*
 * Turns a byte stream into lines as a simple printer-like terminal would: feed decodes UTF-8 and
 * hands each character to put, which keeps a column within the last line.
 */
#include "common/testing/dumb_terminal.h"

namespace common::testing {
namespace {

std::string trimmed(const Text& line) {
  std::size_t end = line.size();
  while (end > 0 && line[end - 1] == U' ') --end;
  return toUtf8(TextView(line).substr(0, end));
}

}  // namespace

void DumbTerminal::put(char32_t ch) {
  if (ch == U'\r') {
    column_ = 0;
  } else if (ch == U'\n') {
    lines_.emplace_back();
    column_ = 0;
  } else {
    // Other control characters are noted as problems but still stored in the line.
    if (ch < 0x20 && ch != U'\f') problems_ += ch;
    Text& line = lines_.back();
    // After a carriage return the old text stays and is overwritten from the left: abc, return, X
    // gives Xbc.
    if (line.size() <= column_) line.resize(column_ + 1, U' ');
    line[column_++] = ch;
  }
}

void DumbTerminal::feed(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    switch (decoder_.feed(static_cast<unsigned char>(bytes[i]))) {
      case Utf8Decoder::Step::more:
        ++i;
        break;
      case Utf8Decoder::Step::done:
        put(decoder_.value());
        ++i;
        break;
      case Utf8Decoder::Step::invalid:
        put(U'\uFFFD');
        ++i;
        break;
      // The byte is not consumed: it is fed again as the possible start of a new character.
      case Utf8Decoder::Step::broken:
        put(U'\uFFFD');
        break;
    }
  }
}

std::vector<std::string> DumbTerminal::lines() const {
  std::vector<std::string> out;
  // Leaves out the last line, still open, which openLine returns.
  for (std::size_t i = 0; i + 1 < lines_.size(); ++i) out.push_back(trimmed(lines_[i]));
  return out;
}

std::string DumbTerminal::openLine() const { return trimmed(lines_.back()); }

std::vector<std::string> recordLines(std::string_view record) {
  std::vector<std::string> out;
  for (std::size_t from = 0; from < record.size();) {
    const std::size_t end = record.find('\n', from);
    // A last line without a line end is kept, while a final line end adds no empty line.
    if (end == std::string_view::npos) {
      out.emplace_back(record.substr(from));
      break;
    }
    out.emplace_back(record.substr(from, end - from));
    from = end + 1;
  }
  return out;
}

}  // namespace common::testing
