/*
 * Turns terminal input into keys, byte by byte, with a state machine. Plain bytes pass through
 * ground, which also starts UTF-8 and escape sequences; the sequence states collect parameters in
 * params_ until a final byte leads to finishCsi or finishSs3. A byte that cannot continue a
 * sequence goes back through ground, so it still counts as input. An Esc alone looks like the
 * start of a sequence until more bytes come, so the caller has to call timeout when the input
 * pauses; take hands out the finished keys.
 */
#include "common/vt/key_decoder.h"

namespace common::vt {
namespace {

constexpr unsigned char esc = 0x1B;

// The keys of "ESC [ n ~" (and rxvt's "$", "^", "@" ends for modified keys).
Key tildeKey(int number, bool& known) {
  known = true;
  switch (number) {
    case 1:
    case 7:
      return Key::extended(scan::home);
    case 2:
      return Key::extended(scan::insert);
    case 3:
      return Key::extended(scan::del);
    case 4:
    case 8:
      return Key::extended(scan::end);
    case 5:
      return Key::extended(scan::pageUp);
    case 6:
      return Key::extended(scan::pageDown);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      // 11 to 15 run without a gap: 15 gives f1 + 4.
      return Key::extended(static_cast<std::uint8_t>(scan::f1 + number - 11));
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      // 16 is not used, so the offset starts anew: 17 gives f1 + 5 and 21 gives f1 + 9.
      return Key::extended(static_cast<std::uint8_t>(scan::f1 + 5 + number - 17));
    case 23:
      return Key::extended(scan::f11);
    case 24:
      return Key::extended(scan::f12);
    default:
      known = false;
      return {};
  }
}

// Final bytes shared by the CSI and SS3 forms of the cursor keys and F1-F4.
bool letterKey(unsigned char final, Key& key) {
  switch (final) {
    case 'A':
      key = Key::extended(scan::up);
      return true;
    case 'B':
      key = Key::extended(scan::down);
      return true;
    case 'C':
      key = Key::extended(scan::right);
      return true;
    case 'D':
      key = Key::extended(scan::left);
      return true;
    case 'H':
      key = Key::extended(scan::home);
      return true;
    case 'F':
      key = Key::extended(scan::end);
      return true;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
      key = Key::extended(static_cast<std::uint8_t>(scan::f1 + (final - 'P')));
      return true;
    default:
      return false;
  }
}

}  // namespace

void KeyDecoder::feed(std::string_view bytes) {
  for (char c : bytes) feed(static_cast<unsigned char>(c));
}

// At least one key must be waiting: front and pop_front on an empty queue are undefined.
Key KeyDecoder::take() {
  const Key key = keys_.front();
  keys_.pop_front();
  return key;
}

void KeyDecoder::feed(unsigned char byte) {
  switch (state_) {
    case State::ground:
      ground(byte);
      return;
    case State::utf8:
      switch (utf8_.feed(byte)) {
        case Utf8Decoder::Step::more:
          return;
        case Utf8Decoder::Step::done:
          push(Key::character(utf8_.value()));
          state_ = State::ground;
          return;
        // Only Step::broken gets here, since a sequence is in progress. E2 82 41 gives U+FFFD and
        // then 'A'.
        default:  // cut short: the byte starts what follows
          push(Key::character(0xFFFD));
          state_ = State::ground;
          ground(byte);
          return;
      }
    case State::escape:
      if (byte == '[') {
        state_ = State::csi;
        params_.clear();
      } else if (byte == 'O') {
        state_ = State::ss3;
        params_.clear();
      } else if (byte == ']' || byte == 'P' || byte == '_' || byte == '^' || byte == 'X') {
        // These bytes open strings such as OSC (']') and DCS ('P'). Their contents are swallowed
        // up to the terminator and never become keys.
        state_ = State::controlString;
      } else if (byte == esc) {
        push(Key::character(27));  // the first Esc stood alone; the second may start a sequence
      } else {
        // Esc followed by an ordinary key (Alt+key, or a quick typist): both keys.
        push(Key::character(27));
        // The state must change before the call: ground may itself move on to another state, and
        // setting it afterwards would undo that.
        state_ = State::ground;
        ground(byte);
      }
      return;
    case State::csi:
      if (byte == '[' && params_.empty()) {
        // The Linux console sends F1 to F5 as ESC [ [ A to ESC [ [ E. After a parameter, '[' is an
        // ordinary final byte instead.
        state_ = State::linuxFunction;
      } else if (byte == 'M' && params_.empty()) {
        // An X10 mouse report: button and position follow as three raw bytes.
        state_ = State::x10Mouse;
        // The three bytes are counted and not looked at, as they would otherwise be taken for
        // typed characters.
        mouseBytes_ = 3;
      } else if ((byte >= 0x40 && byte <= 0x7E) ||
                 // rxvt ends shifted editing keys with '$', an intermediate byte elsewhere.
                 (byte == '$' && !params_.empty() && params_.find_first_not_of("0123456789;") == std::string::npos)) {
        state_ = State::ground;
        finishCsi(byte);
      } else if (byte >= 0x20 && byte <= 0x3F) {
        // Beyond 32 characters the parameters are no longer stored, which bounds the memory, but
        // the sequence still runs on to its final byte.
        if (params_.size() < 32) params_.push_back(static_cast<char>(byte));
      } else {
        // Not part of a sequence: the sequence so far is dropped, the byte counts.
        state_ = State::ground;
        ground(byte);
      }
      return;
    case State::linuxFunction:
      state_ = State::ground;
      if (byte >= 'A' && byte <= 'E')
        push(Key::extended(static_cast<std::uint8_t>(scan::f1 + (byte - 'A'))));
      else if (byte < 0x20 || byte > 0x7E)
        ground(byte);
      return;
    case State::ss3:
      if (byte >= 0x20 && byte <= 0x3F) {
        // finishSs3 does not read these, so ESC O 5 P gives F1 just as ESC O P does.
        if (params_.size() < 32) params_.push_back(static_cast<char>(byte));
      } else if (byte >= 0x40 && byte <= 0x7E) {
        state_ = State::ground;
        finishSs3(byte);
      } else {
        state_ = State::ground;
        ground(byte);
      }
      return;
    case State::controlString:
      if (byte == 0x07)
        state_ = State::ground;
      else if (byte == esc)
        state_ = State::controlStringEscape;
      return;
    case State::controlStringEscape:
      state_ = byte == '\\' ? State::ground : State::controlString;
      return;
    case State::x10Mouse:
      if (--mouseBytes_ == 0) state_ = State::ground;
      return;
  }
}

void KeyDecoder::ground(unsigned char byte) {
  // The flag is cleared by every byte that arrives here, so only an LF directly after the CR is
  // dropped: CR LF LF gives two Enter keys.
  const bool afterCr = afterCr_;
  afterCr_ = false;
  if (byte < 0x80 && isControl(byte)) {
    if (byte == '\n' && afterCr && lineEnds_ == LineEnds::stream) return;  // the LF of CR LF
    if (byte == '\r') afterCr_ = true;
    control(byte);
    return;
  }
  if (byte < 0x80) {
    push(Key::character(byte));
    return;
  }
  // A byte from 0x80 up never completes a character by itself, so the answer is either more or
  // invalid; a stray 0x80 shows as U+FFFD.
  if (utf8_.feed(byte) == Utf8Decoder::Step::more)
    state_ = State::utf8;
  else
    push(Key::character(0xFFFD));
}

void KeyDecoder::control(unsigned char byte) {
  switch (byte) {
    case '\r':
    case '\n':
      push(Key::character(13));
      return;
    case 0x08:
    case 0x7F:
      push(Key::character(8));
      return;
    case 0x03:
      push(Key::breakKey());
      return;
    case esc:
      state_ = State::escape;
      return;
    case 0x00:
      return;  // Ctrl-Space: #0 would read as the start of an extended key
    default:
      push(Key::character(byte));
      return;
  }
}

// Parameters count from 0, and a missing or empty one reads as 0: with "3;5", index 0 gives 3,
// index 1 gives 5 and index 2 gives 0.
int KeyDecoder::parameter(int index) const {
  int current = 0;
  int value = 0;
  for (char c : params_) {
    if (c == ';') {
      if (current == index) return value;
      ++current;
      value = 0;
    } else if (c >= '0' && c <= '9' && value < 10000) {
      // Digits are ignored once the value reaches 10000, so it stays at or below 99999 and cannot
      // overflow.
      value = value * 10 + (c - '0');
    }
  }
  // The last parameter has no ';' behind it, so it is answered here.
  return current == index ? value : 0;
}

void KeyDecoder::finishCsi(unsigned char final) {
  // Private markers ("<", "?", ">") and intermediates belong to reports
  // and other sequences that are not keys.
  for (char c : params_)
    if (!(c >= '0' && c <= '9') && c != ';') return;
  Key key;
  // Modifier parameters are not looked at: ESC [ 1 ; 5 A gives the same key as ESC [ A.
  if (letterKey(final, key)) {
    push(key);
  } else if (final == '~' || final == '$' || final == '^' || final == '@') {
    bool known = false;
    // Only the first parameter names the key, so "3;5~" is a plain Delete; an unknown number
    // yields no key.
    key = tildeKey(parameter(0), known);
    if (known) push(key);
  } else if (final == 'Z') {
    push(Key::extended(scan::shiftTab));
  }
}

void KeyDecoder::finishSs3(unsigned char final) {
  Key key;
  if (letterKey(final, key)) {
    push(key);
    return;
  }
  // The keypad in application mode.
  static constexpr std::string_view keypad = "jklmnopqrstuvwxyX";
  // Matches keypad position by position, so both must keep the same length: 'p' is at index 6 and
  // types '0'.
  static constexpr std::string_view typed = "*+,-./0123456789=";
  if (final == 'M') {
    push(Key::character(13));
  } else if (const auto at = keypad.find(static_cast<char>(final)); at != std::string_view::npos) {
    push(Key::character(static_cast<unsigned char>(typed[at])));
  }
}

void KeyDecoder::timeout() {
  switch (state_) {
    case State::ground:
      return;
    case State::utf8:
      push(Key::character(0xFFFD));
      // Without this the decoder would take the next byte as a continuation of the abandoned
      // character.
      utf8_.reset();
      break;
    case State::escape:
      push(Key::character(27));
      break;
    case State::csi:
    case State::ss3:
      // Esc and '[' or 'O' typed by hand; anything longer was a sequence cut short.
      if (params_.empty()) {
        push(Key::character(27));
        push(Key::character(state_ == State::csi ? U'[' : U'O'));
      }
      break;
    case State::linuxFunction:
    case State::controlString:
    case State::controlStringEscape:
    case State::x10Mouse:
      // Nothing here can be told apart as typed keys, so the partial sequence vanishes without
      // one.
      break;
  }
  state_ = State::ground;
}

}  // namespace common::vt
