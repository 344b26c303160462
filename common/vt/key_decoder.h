// Turns the bytes a terminal (or a piped stream) sends into keys: UTF-8
// characters, Enter, Backspace, Esc, and the function and cursor keys as
// PC scan codes. Pure: no I/O and no clock; the reader tells it when the
// Esc timeout has passed.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "common/keys.h"
#include "common/text.h"

namespace common::vt {

class KeyDecoder {
 public:
  enum class LineEnds {
    terminal,  // CR and LF are each Enter (a terminal sends CR, Ctrl-J sends LF)
    stream     // LF, CR or CR LF is one Enter (text files and pipes)
  };

  explicit KeyDecoder(LineEnds lineEnds = LineEnds::terminal) : lineEnds_(lineEnds) {}

  void feed(std::string_view bytes);
  void feed(unsigned char byte);
  // The reader waited long enough (or the input ended): bytes held back as
  // the possible start of a sequence are decided now. A lone Esc becomes
  // #27, a partial UTF-8 character U+FFFD, a partial escape sequence is
  // dropped.
  void timeout();

  bool hasKey() const { return !keys_.empty(); }
  Key take();
  // Bytes are held back waiting for the rest of a sequence or character:
  // the reader should wait only a short time before calling timeout().
  bool waiting() const { return state_ != State::ground; }

 private:
  enum class State : std::uint8_t {
    ground,
    utf8,
    escape,
    csi,
    linuxFunction,
    ss3,
    controlString,
    controlStringEscape,
    x10Mouse
  };

  void ground(unsigned char byte);
  void control(unsigned char byte);
  void push(Key key) { keys_.push_back(key); }
  void finishCsi(unsigned char final);
  void finishSs3(unsigned char final);
  // The first two numeric parameters of the held sequence (0 when absent).
  int parameter(int index) const;

  LineEnds lineEnds_;
  State state_ = State::ground;
  bool afterCr_ = false;
  // UTF-8 in progress.
  Utf8Decoder utf8_;
  // Parameter and intermediate bytes of the escape sequence in progress.
  std::string params_;
  // Bytes of an X10 mouse report (ESC [ M and three bytes) still to come.
  int mouseBytes_ = 0;
  std::deque<Key> keys_;
};

}  // namespace common::vt
