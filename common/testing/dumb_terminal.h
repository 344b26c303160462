// A terminal that knows CR and LF only, as a shell buffer in an editor or a
// terminal without cursor addressing: CR goes to the start of the line, LF
// to the next line, every other character is put at the cursor over what
// the line holds there and moves the cursor on. A form feed counts as such
// a character (it starts a page of the record, at the start of its line);
// any other control character is a problem. Lines have no width limit.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "common/text.h"

namespace common::testing {

class DumbTerminal {
 public:
  // UTF-8, in pieces cut anywhere.
  void feed(std::string_view bytes);
  // The lines ended with LF so far, as UTF-8 without their trailing blanks.
  std::vector<std::string> lines() const;
  // The line the cursor is on, without its trailing blanks.
  std::string openLine() const;
  std::size_t column() const { return column_; }
  // Control characters other than CR, LF and form feed, in the order sent.
  const std::u32string& problems() const { return problems_; }

 private:
  std::vector<Text> lines_{Text{}};
  std::size_t column_ = 0;
  Utf8Decoder decoder_;
  std::u32string problems_;
  void put(char32_t ch);
};

// The lines of a record with LF line ends (the last one too).
std::vector<std::string> recordLines(std::string_view record);

}  // namespace common::testing
