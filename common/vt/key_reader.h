// Keys from a terminal's byte stream, for both back ends: the bytes go
// through the key decoder, and an Esc (or any start of a sequence) that
// waits for the rest of it counts alone once escapeTimeoutMs have passed
// without more bytes. How bytes are waited for is the back end's (poll on
// a descriptor, the page's event loop), injected as an Input.
#pragma once

#include <optional>
#include <string>

#include "common/keys.h"
#include "common/vt/key_decoder.h"

namespace common::vt {

class KeyReader {
 public:
  // How long an Esc waits for the rest of a sequence before it counts alone.
  static constexpr int escapeTimeoutMs = 100;

  class Input {
   public:
    enum class Outcome {
      bytes,       // bytes were appended
      timedOut,    // the time given passed without bytes
      ended,       // no byte will ever come (end of the stream, a hang-up)
      interrupted  // something else wants the caller's attention (a signal)
    };
    virtual ~Input() = default;
    // Waits up to `timeoutMs` (-1: without limit) for bytes and appends
    // what is there to `bytes`.
    virtual Outcome wait(int timeoutMs, std::string& bytes) = 0;
  };

  KeyReader(Input& input, KeyDecoder::LineEnds lineEnds) : input_(input), decoder_(lineEnds) {}

  // The next key, waiting for it as long as it takes: the end of input once
  // nothing more will come; none when the wait was interrupted.
  std::optional<Key> next();
  // A key can be taken without waiting.
  bool hasKey() const { return decoder_.hasKey() || ended_; }

 private:
  Input& input_;
  KeyDecoder decoder_;
  std::string bytes_;
  bool ended_ = false;
};

}  // namespace common::vt
