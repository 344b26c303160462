#include "common/doubles/scripted_keys.h"

#include <array>
#include <utility>

#include "common/text.h"

namespace common {
namespace {

struct NamedKey {
  std::u32string_view name;
  Key key;
};

const std::array<NamedKey, 24> namedKeys = {{
    {U"F1", Key::extended(59)},     {U"F2", Key::extended(60)},        {U"F3", Key::extended(61)},
    {U"F4", Key::extended(62)},     {U"F5", Key::extended(63)},        {U"F6", Key::extended(64)},
    {U"F7", Key::extended(65)},     {U"F8", Key::extended(66)},        {U"F9", Key::extended(67)},
    {U"F10", Key::extended(68)},    {U"Home", Key::extended(71)},      {U"Up", Key::extended(72)},
    {U"PgUp", Key::extended(73)},   {U"Left", Key::extended(75)},      {U"Right", Key::extended(77)},
    {U"End", Key::extended(79)},    {U"Down", Key::extended(80)},      {U"PgDn", Key::extended(81)},
    {U"Ins", Key::extended(82)},    {U"Del", Key::extended(83)},       {U"Esc", Key::character(27)},
    {U"Enter", Key::character(13)}, {U"Backspace", Key::character(8)}, {U"Break", Key::breakKey()},
}};

}  // namespace

void ScriptedKeys::add(std::string_view script) {
  const Text text = fromUtf8(script);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == U'{') {
      const auto close = text.find(U'}', i);
      if (close != Text::npos) {
        const std::u32string_view name(text.data() + i + 1, close - i - 1);
        bool found = false;
        for (const auto& named : namedKeys) {
          if (named.name == name) {
            keys_.push_back(named.key);
            found = true;
            break;
          }
        }
        if (found) {
          i = close;
          continue;
        }
      }
    }
    keys_.push_back(Key::character(text[i]));
  }
}

Key ScriptedKeys::next() {
  if (breakRequested_) {
    breakRequested_ = false;
    return Key::breakKey();
  }
  if (keys_.empty()) return Key::endOfInput();
  const Key key = keys_.front();
  keys_.pop_front();
  return key;
}

bool ScriptedKeys::breakPending() { return std::exchange(breakRequested_, false); }

}  // namespace common
