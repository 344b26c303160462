/*
 * Turns a UTF-8 script into a queue of keys and hands them out in order, one per read. A requested
 * Ctrl-Break is a flag beside the queue: next() and breakPending() both clear it, so whichever
 * runs first takes it.
 */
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
    {U"F1", Key::extended(scan::f1)},       {U"F2", Key::extended(scan::f2)},
    {U"F3", Key::extended(scan::f3)},       {U"F4", Key::extended(scan::f4)},
    {U"F5", Key::extended(scan::f5)},       {U"F6", Key::extended(scan::f6)},
    {U"F7", Key::extended(scan::f7)},       {U"F8", Key::extended(scan::f8)},
    {U"F9", Key::extended(scan::f9)},       {U"F10", Key::extended(scan::f10)},
    {U"Home", Key::extended(scan::home)},   {U"Up", Key::extended(scan::up)},
    {U"PgUp", Key::extended(scan::pageUp)}, {U"Left", Key::extended(scan::left)},
    {U"Right", Key::extended(scan::right)}, {U"End", Key::extended(scan::end)},
    {U"Down", Key::extended(scan::down)},   {U"PgDn", Key::extended(scan::pageDown)},
    {U"Ins", Key::extended(scan::insert)},  {U"Del", Key::extended(scan::del)},
    {U"Esc", Key::character(27)},           {U"Enter", Key::character(13)},
    {U"Backspace", Key::character(8)},      {U"Break", Key::breakKey()},
}};

}  // namespace

void ScriptedKeys::add(std::string_view script) {
  const Text text = fromUtf8(script);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == U'{') {
      const auto close = text.find(U'}', i);
      if (close != Text::npos) {
        // The view leaves out both braces: for "{F1}" at i = 0, close is 3 and the name is the two
        // characters from index 1.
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
          // The loop's ++i then steps past the closing brace.
          i = close;
          continue;
        }
      }
    }
    // An unknown name or unclosed brace adds just the brace here; its other characters follow in
    // later rounds.
    keys_.push_back(Key::character(text[i]));
  }
}

Key ScriptedKeys::next() {
  // The break goes ahead of queued keys and leaves the typed-ahead count alone.
  if (breakRequested_) {
    breakRequested_ = false;
    return Key::breakKey();
  }
  if (keys_.empty()) return Key::endOfInput();
  const Key key = keys_.front();
  keys_.pop_front();
  // The count is unsigned and would wrap below zero.
  if (typedAhead_ > 0) --typedAhead_;
  return key;
}

bool ScriptedKeys::breakPending() { return std::exchange(breakRequested_, false); }

}  // namespace common
