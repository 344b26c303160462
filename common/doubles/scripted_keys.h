// Keys for tests and fuzz targets: a script of keys, and a script that
// calls back before each key it hands out.
#pragma once

#include <deque>
#include <functional>
#include <string_view>

#include "common/keys.h"

namespace common {

// Keys given by a script: UTF-8 text in which "{F1}".."{F10}", "{Home}",
// "{Up}", "{PgUp}", "{Left}", "{Right}", "{End}", "{Down}", "{PgDn}",
// "{Ins}", "{Del}", "{Esc}", "{Enter}", "{Backspace}" and "{Break}" name
// special keys; "\r" is Enter. Other braces stand for themselves. After the
// script the input has ended.
class ScriptedKeys : public KeySource {
 public:
  ScriptedKeys() = default;
  explicit ScriptedKeys(std::string_view script) { add(script); }
  void add(std::string_view script);
  void add(Key key) { keys_.push_back(key); }
  Key next() override;
  bool breakPending() override;
  // Let the next output see a pending Ctrl-Break.
  void requestBreak() { breakRequested_ = true; }
  std::size_t remaining() const { return keys_.size(); }
  // The script stands for piped lines rather than typed keys.
  void comeInLines() { inLines_ = true; }
  bool keysComeInLines() const override { return inLines_; }
  // The next `count` keys stand for keys typed ahead of the screens, not
  // one by one after each.
  void typeAhead(std::size_t count) { typedAhead_ = count; }
  bool keyTypedAhead() override { return typedAhead_ > 0 && !keys_.empty(); }

 private:
  std::deque<Key> keys_;
  bool breakRequested_ = false;
  bool inLines_ = false;
  std::size_t typedAhead_ = 0;
};

// Scripted keys that call `onKey` before handing out each key, so that a
// test can see the screen as it stood at each pause.
class WatchedKeys : public ScriptedKeys {
 public:
  using ScriptedKeys::ScriptedKeys;
  Key next() override {
    if (onKey) onKey();
    return ScriptedKeys::next();
  }
  std::function<void()> onKey;
};

}  // namespace common
