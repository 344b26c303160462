#include "common/posix/text_record.h"

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstddef>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/errors.h"
#include "common/posix/write_all.h"
#include "common/text.h"

namespace common::posix {
namespace {

bool blankRow(const Row& row) {
  return std::all_of(row.begin(), row.end(), [](const Cell& c) { return c.ch == U' '; });
}

constexpr std::size_t notAscii = ~std::size_t{0};

// The row's characters as bytes in `line`, and the length of the row
// without its trailing blanks; notAscii when a character is beyond ASCII.
std::size_t asciiLine(const Row& row, char* line) {
#if defined(__SSE2__)
  // Sixteen cells at a time: the characters of two cells in each load of
  // 16 bytes, the four of two loads gathered, then packed to bytes (with
  // saturation, so that no other character becomes a blank).
  static_assert(sizeof(Cell) == 8 && offsetof(Cell, ch) == 0 && screenColumns % 16 == 0);
  const auto* cells = reinterpret_cast<const unsigned char*>(row.data());
  const __m128i blanks = _mm_set1_epi8(' ');
  __m128i all = _mm_setzero_si128();
  std::size_t end = 0;
  for (std::size_t at = 0; at < screenColumns; at += 16) {
    __m128i four[4];
    for (int q = 0; q < 4; ++q) {
      const unsigned char* from = cells + (at + 4 * static_cast<std::size_t>(q)) * sizeof(Cell);
      const __m128 low = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from)));
      const __m128 high = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16)));
      four[q] = _mm_castps_si128(_mm_shuffle_ps(low, high, _MM_SHUFFLE(2, 0, 2, 0)));
      all = _mm_or_si128(all, four[q]);
    }
    const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(four[0], four[1]), _mm_packs_epi32(four[2], four[3]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(line + at), bytes);
    const auto shown = static_cast<unsigned>(~_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, blanks)) & 0xFFFF);
    if (shown != 0) end = at + static_cast<std::size_t>(std::bit_width(shown));
  }
  // Any character beyond ASCII sets a bit above the seventh.
  const __m128i beyond = _mm_and_si128(all, _mm_set1_epi32(~0x7F));
  return _mm_movemask_epi8(_mm_cmpeq_epi32(beyond, _mm_setzero_si128())) != 0xFFFF ? notAscii : end;
#else
  char32_t all = 0;
  std::size_t end = 0;
  for (std::size_t i = 0; i < row.size(); ++i) {
    all |= row[i].ch;
    line[i] = static_cast<char>(row[i].ch);
    if (row[i].ch != U' ') end = i + 1;
  }
  // Any character beyond ASCII sets a bit above the seventh.
  return all < 0x80 ? end : notAscii;
#endif
}

}  // namespace

// Room for a due piece and the screen that may follow it before it is
// written, taken once.
TextRecord::TextRecord() { pending_.reserve(dueSize + screenRows * (4 * screenColumns + 2)); }

void TextRecord::addRow(const Row& row) {
  if (formFeedDue_) {
    pending_ += '\f';
    formFeedDue_ = false;
  }
  // A byte a character and the line end in one piece, where the row is
  // ASCII.
  char line[screenColumns + 1];
  if (const std::size_t end = asciiLine(row, line); end != notAscii) {
    line[end] = '\n';
    pending_.append(line, end + 1);
  } else {
    std::size_t shown = row.size();
    while (shown > 0 && row[shown - 1].ch == U' ') --shown;
    appendUtf8(pending_, shown, [&row](std::size_t i) { return row[i].ch; });
    pending_ += '\n';
  }
  rowsSinceClear_ = true;
  if (due_ && pending_.size() >= dueSize) *due_ = true;
}

void TextRecord::addScreen(const std::array<Row, screenRows>& rows) {
  int last = screenRows;
  while (last > 0 && blankRow(rows[last - 1])) --last;
  for (int y = 0; y < last; ++y) addRow(rows[y]);
}

void TextRecord::rowScrolledOff(const Row& row) { addRow(row); }

void TextRecord::screenClearing(const std::array<Row, screenRows>& rows) {
  addScreen(rows);
  // Clearing a screen nobody wrote on starts no new page.
  if (rowsSinceClear_) formFeedDue_ = true;
  rowsSinceClear_ = false;
}

void TextRecord::finish(const Screen& screen) {
  if (finished_) return;
  finished_ = true;
  // Exactly what the screen shows at the end: the empty rows above the
  // cursor too, when the program left them for what follows.
  const int last = screen.lastRowAtEnd();
  for (int y = 1; y <= last; ++y) addRow(screen.row(y));
}

void TextRecordTerminal::attach(Screen& screen) {
  screen_ = &screen;
  screen.setListener(&record_);
}

TextRecordTerminal::~TextRecordTerminal() {
  if (!screen_) return;
  // A program that ended without the console's finish still leaves its
  // final screen in the record, as far as it can be written.
  try {
    finish(*screen_);
  } catch (const RuntimeError&) {
  }
  screen_->setListener(nullptr);
}

void TextRecordTerminal::flush() {
  outputDue_ = false;
  std::string& text = record_.pending();
  if (failed_) {
    text.clear();
    return;
  }
  const int error = writeAll(fd_, bytesOf(text));
  text.clear();
  if (error == 0) return;
  failed_ = true;
  throw RuntimeError(error, ErrorPlace::standardOutput, outputFailure(error));
}

const std::string& TextRecordTerminal::bytesOf(const std::string& text) {
  if (!crLineEnds_) return text;
  crText_.clear();
  for (const char c : text) {
    if (c == '\n') crText_ += '\r';
    crText_ += c;
  }
  return crText_;
}

void TextRecordTerminal::present(Screen& screen) {
  screen.markPresented();
  if (!held_ && !record_.pending().empty()) flush();
}

void TextRecordTerminal::finish(Screen& screen) {
  screen.markPresented();
  record_.finish(screen);
  if (!held_) flush();
}

int TextRecordTerminal::writeHeld() {
  if (screen_) record_.finish(*screen_);
  std::string& text = record_.pending();
  const int error = failed_ ? 0 : writeAll(fd_, bytesOf(text));
  text.clear();
  failed_ = failed_ || error != 0;
  return error;
}

}  // namespace common::posix
