#include "common/vt/key_reader.h"

namespace common::vt {

std::optional<Key> KeyReader::next() {
  for (;;) {
    if (decoder_.hasKey()) return decoder_.take();
    if (ended_) return Key::endOfInput();
    bytes_.clear();
    switch (input_.wait(decoder_.waiting() ? escapeTimeoutMs : -1, bytes_)) {
      case Input::Outcome::bytes:
        decoder_.feed(bytes_);
        break;
      case Input::Outcome::timedOut:
        decoder_.timeout();
        break;
      case Input::Outcome::ended:
        // What was held back counts as typed, then no key will ever come.
        decoder_.timeout();
        ended_ = true;
        break;
      case Input::Outcome::interrupted:
        return std::nullopt;
    }
  }
}

}  // namespace common::vt
