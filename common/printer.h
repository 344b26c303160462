// The printer device "PRN": each opening starts a print job that receives
// the report as UTF-8 text.
#pragma once

#include <memory>
#include <string_view>

namespace common {

class PrintJob {
 public:
  virtual ~PrintJob() = default;
  // Raises the runtime error stop (160) when the device fails.
  virtual void write(std::string_view utf8) = 0;
  // Submit the job; raises 160 when the device reports a failure.
  virtual void close() = 0;
  // Cancel the job without submitting it (Ctrl-Break).
  virtual void abandon() = 0;
};

class Printer {
 public:
  virtual ~Printer() = default;
  // Start a job; raises the runtime error stop when the device cannot be
  // reached.
  virtual std::unique_ptr<PrintJob> open() = 0;
};

}  // namespace common
