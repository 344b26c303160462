// What the bare loops of the process benchmarks print with: the plain-text
// record of an 80 x 25 screen (each page's rows up to the last one that
// holds text, their trailing blanks dropped, a form feed before each new
// page) and hand-written number formatting, all in one buffer written at
// the end, as the programs hand a pipe their record when they end.
#pragma once

#include <unistd.h>

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace bench {

// Appends `value` right-aligned in `width` columns.
inline void appendUnsigned(std::string& out, std::uint64_t value, int width = 0) {
  char digits[24];
  int n = 0;
  do {
    digits[n++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (int i = n; i < width; ++i) out += ' ';
  while (n > 0) out += digits[--n];
}

// Appends 0 <= value < 2^40 with `decimals` (1..4) decimals, rounded to
// the nearest, right-aligned in `width` columns.
inline void appendFixed(std::string& out, long double value, int decimals, int width) {
  static constexpr std::uint64_t powers[] = {1, 10, 100, 1000, 10000};
  const auto scaled = static_cast<std::uint64_t>(value * powers[decimals] + 0.5L);
  char text[32];
  int n = 0;
  std::uint64_t rest = scaled;
  for (int i = 0; i < decimals; ++i, rest /= 10) text[n++] = static_cast<char>('0' + rest % 10);
  text[n++] = '.';
  do {
    text[n++] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  for (int i = n; i < width; ++i) out += ' ';
  while (n > 0) out += text[--n];
}

class RecordScreen {
 public:
  static constexpr int rows = 25;

  // Row y (1..25) from column 1 on; the text overwrites what is there.
  std::string& row(int y) {
    used_ = true;
    return rows_[static_cast<std::size_t>(y - 1)];
  }
  void put(int y, int x, std::string_view text) {
    std::string& r = row(y);
    const auto at = static_cast<std::size_t>(x - 1);
    if (r.size() < at + text.size()) r.resize(at + text.size(), ' ');
    r.replace(at, text.size(), text);
  }
  // The page into the record; a screen cleared without text leaves none.
  void clear() {
    if (!used_) return;
    if (pages_++ > 0) out_ += '\f';
    int last = 0;
    for (int y = 0; y < rows; ++y)
      if (rows_[static_cast<std::size_t>(y)].find_last_not_of(' ') != std::string::npos) last = y + 1;
    for (int y = 0; y < last; ++y) {
      std::string& r = rows_[static_cast<std::size_t>(y)];
      const std::size_t end = r.find_last_not_of(' ');
      out_.append(r, 0, end == std::string::npos ? 0 : end + 1);
      out_ += '\n';
    }
    for (auto& r : rows_) r.clear();
    used_ = false;
  }
  // Writes the record of every page, the one shown last included.
  void writeTo(int fd) {
    clear();
    writeAll(fd, out_);
  }

  static void writeAll(int fd, std::string_view text) {
    while (!text.empty()) {
      const ssize_t n = ::write(fd, text.data(), text.size());
      if (n <= 0) return;
      text.remove_prefix(static_cast<std::size_t>(n));
    }
  }

 private:
  std::array<std::string, rows> rows_;
  std::string out_;
  int pages_ = 0;
  bool used_ = false;
};

}  // namespace bench
