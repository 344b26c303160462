// A printer for tests and fuzz targets: every job kept in memory.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "common/printer.h"

namespace common {

class CapturePrinter : public Printer {
 public:
  struct Job {
    std::string text;
    bool closed = false;
  };
  std::unique_ptr<PrintJob> open() override;
  // All jobs in the order they were opened.
  std::vector<std::shared_ptr<Job>> jobs;
  // Make the next write fail with 160 (a printer gone away).
  bool failWrites = false;
  // Make the hand-over of a job fail with 160 and this reason (a spooler
  // that refuses the job).
  bool failClose = false;
  std::string closeReason;
};

}  // namespace common
