// The printer device "PRN": each opening starts a print job that receives
// the report as UTF-8 text.
#pragma once

#include <memory>
#include <string_view>

namespace common {

// One job. A device may gather what is written and send it later: before
// the program waits for a key (flush), or all of it only when the job is
// handed over (close), as the spooler does, so that nothing of the device
// waits through the pauses. Each of these raises the runtime error stop (160,
// with the device's reason) when the device fails, and returns false when a
// Ctrl-Break ended a wait for the device. A job destroyed without close
// leaves what was written to the device as the job, without waiting.
class PrintJob {
 public:
  virtual ~PrintJob() = default;
  virtual bool write(std::string_view utf8) = 0;
  virtual bool flush() { return true; }
  // Ends the job's input and waits until the device has taken all of it.
  virtual bool close() = 0;
};

class Printer {
 public:
  virtual ~Printer() = default;
  // Start a job; raises the runtime error stop when the device cannot be
  // reached.
  virtual std::unique_ptr<PrintJob> open() = 0;
};

}  // namespace common
