/*
 * Finds a character's cell width in stages, cheapest first. Fixed ranges settle controls,
 * surrogates, noncharacters and most Latin characters; the rest go to wcwidth under a UTF-8
 * locale, or to the built-in tables when no such locale can be made.
 */
#include "common/vt/char_width.h"

#include <locale.h>
#include <wchar.h>

#include <iterator>

#include "common/text.h"

namespace common::vt {
namespace {

// Both ends belong to the range.
struct Range {
  char32_t first, last;
};

// Used only when the C library has no UTF-8 locale to ask: the common
// zero-width and wide blocks.
constexpr Range zeroWidth[] = {
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A}, {0x064B, 0x065F},   {0x0E31, 0x0E31},
    {0x0E34, 0x0E3A}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F}, {0x2028, 0x202E},   {0x2060, 0x206F},
    {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xFEFF, 0xFEFF}, {0xE0000, 0xE0FFF},
};
constexpr Range wide[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},   {0x2614, 0x2615},
    {0x2648, 0x2653},   {0x26AA, 0x26AB},   {0x26BD, 0x26BE},   {0x2705, 0x2705},   {0x270A, 0x270B},
    {0x2728, 0x2728},   {0x274C, 0x274C},   {0x2753, 0x2757},   {0x2795, 0x2797},   {0x2B1B, 0x2B1C},
    {0x2B50, 0x2B55},   {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},
    {0xA000, 0xA4CF},   {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE10, 0xFE19},
    {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},   {0x16FE0, 0x18AFF}, {0x1B000, 0x1B2FF},
    {0x1F004, 0x1F004}, {0x1F18E, 0x1F18E}, {0x1F191, 0x1F19A}, {0x1F200, 0x1F2FF}, {0x1F300, 0x1F64F},
    {0x1F680, 0x1F6FF}, {0x1F900, 0x1F9FF}, {0x1FA70, 0x1FAFF}, {0x20000, 0x3FFFD},
};

bool within(const Range* begin, const Range* end, char32_t ch) {
  for (const Range* r = begin; r != end; ++r)
    if (ch >= r->first && ch <= r->last) return true;
  return false;
}

int tableWidth(char32_t ch) {
  if (within(std::begin(zeroWidth), std::end(zeroWidth), ch)) return 0;
  if (within(std::begin(wide), std::end(wide), ch)) return 2;
  return 1;
}

// The C library's own tables, in a UTF-8 locale made for this thread only
// so that the program's locale stays untouched.
locale_t utf8Locale() {
  // Made once, at the first call, and kept for the life of the process. A failure is kept too: the
  // null locale then sends every later lookup to the tables.
  static const locale_t locale = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (l == static_cast<locale_t>(0)) l = newlocale(LC_CTYPE_MASK, "en_US.UTF-8", static_cast<locale_t>(0));
    return l;
  }();
  return locale;
}

}  // namespace

int cellWidth(char32_t ch) {
  if (isControl(ch)) return -1;
  if (ch >= 0xD800 && ch < 0xE000) return -1;
  // The mask catches the last two code points of every plane, not just U+FFFE and U+FFFF: 0x1FFFF
  // & 0xFFFE is 0xFFFE.
  if (ch > 0x10FFFF || (ch & 0xFFFE) == 0xFFFE) return -1;
  // U+00AD, the soft hyphen, is left to the lookup below, and U+0300 starts the combining marks.
  if (ch < 0x7F || (ch >= 0xA0 && ch < 0x300 && ch != 0xAD)) return 1;  // Latin, the common case
  const locale_t locale = utf8Locale();
  if (locale == static_cast<locale_t>(0)) return tableWidth(ch);
  // wcwidth goes by the calling thread's current locale, so that is switched for this one call and
  // put back before returning.
  const locale_t previous = uselocale(locale);
  const int width = wcwidth(static_cast<wchar_t>(ch));
  uselocale(previous);
  return width;
}

}  // namespace common::vt
