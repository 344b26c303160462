/*
 * Keeps print jobs in memory and fails on request. Each job is shared between the printer's list
 * and the handle that open returns, so its text can still be read once the handle is gone.
 */
#include "common/doubles/capture_printer.h"

#include "common/errors.h"

namespace common {
namespace {

class CaptureJob : public PrintJob {
 public:
  CaptureJob(std::shared_ptr<CapturePrinter::Job> job, const CapturePrinter& printer)
      : job_(std::move(job)), printer_(printer) {}
  bool write(std::string_view utf8) override {
    // The flag is read at each write, so a job can fail midway and keep its earlier text.
    if (printer_.failWrites) throw RuntimeError(errorPrinterWriteFault, ErrorPlace::printerWrite);
    job_->text.append(utf8);
    return true;
  }
  bool close() override {
    if (printer_.failClose) throw RuntimeError(errorPrinterWriteFault, ErrorPlace::printerClose, printer_.closeReason);
    job_->closed = true;
    return true;
  }

 private:
  std::shared_ptr<CapturePrinter::Job> job_;
  const CapturePrinter& printer_;
};

}  // namespace

std::unique_ptr<PrintJob> CapturePrinter::open() {
  jobs.push_back(std::make_shared<Job>());
  return std::make_unique<CaptureJob>(jobs.back(), *this);
}

}  // namespace common
