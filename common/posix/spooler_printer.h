// The printer "PRN" as the system's print spooler: each job starts `lp`,
// found on PATH and run without a shell, and writes the report to its
// standard input. Closing the job submits it; lp's exit status tells
// whether it was taken.
#pragma once

#include <sys/types.h>

#include <memory>
#include <string>

#include "common/printer.h"

namespace common::posix {

class SpoolerPrinter : public Printer {
 public:
  explicit SpoolerPrinter(std::string command = "lp") : command_(std::move(command)) {}
  // Raises the runtime error stop with the system's error number when lp
  // cannot be started (2 when it is not on PATH).
  std::unique_ptr<PrintJob> open() override;

 private:
  std::string command_;
};

class SpoolerJob : public PrintJob {
 public:
  SpoolerJob(pid_t pid, int fd) : pid_(pid), fd_(fd) {}
  ~SpoolerJob() override;
  SpoolerJob(const SpoolerJob&) = delete;
  SpoolerJob& operator=(const SpoolerJob&) = delete;

  // 160 when lp has gone away.
  void write(std::string_view utf8) override;
  // Ends the input and waits for lp: 160 unless it exits with 0.
  void close() override;
  // Stops lp before it sees the end of its input, so that nothing prints.
  void abandon() override;

 private:
  int wait();
  pid_t pid_;
  int fd_;
};

}  // namespace common::posix
