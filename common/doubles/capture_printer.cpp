#include "common/doubles/capture_printer.h"

#include "common/errors.h"

namespace common {
namespace {

class CaptureJob : public PrintJob {
 public:
  CaptureJob(std::shared_ptr<CapturePrinter::Job> job, const bool& failWrites)
      : job_(std::move(job)), failWrites_(failWrites) {}
  void write(std::string_view utf8) override {
    if (failWrites_) throw RuntimeError(errorPrinterWriteFault, ErrorPlace::printerWrite);
    job_->text.append(utf8);
  }
  void close() override { job_->closed = true; }
  void abandon() override { job_->abandoned = true; }

 private:
  std::shared_ptr<CapturePrinter::Job> job_;
  const bool& failWrites_;
};

}  // namespace

std::unique_ptr<PrintJob> CapturePrinter::open() {
  jobs.push_back(std::make_shared<Job>());
  return std::make_unique<CaptureJob>(jobs.back(), failWrites);
}

}  // namespace common
