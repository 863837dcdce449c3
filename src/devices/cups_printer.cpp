#include "devices/cups_printer.h"

#include <cups/cups.h>

#include <memory>
#include <string_view>

namespace platform {
namespace {

// The destinations known to the spooler, freed on every way out.
class Destinations {
 public:
  Destinations() : count_(cupsGetDests2(CUPS_HTTP_DEFAULT, &dests_)) {}
  ~Destinations() { cupsFreeDests(count_, dests_); }
  Destinations(const Destinations&) = delete;
  Destinations& operator=(const Destinations&) = delete;

  // The default destination's name, or nullptr. A default named by the
  // user's options alone counts only when the spooler knows it, so that a
  // stopped spooler reads as a printer fault before anything is sent.
  const char* DefaultName() const {
    const char* name = cupsGetDefault2(CUPS_HTTP_DEFAULT);
    if (name != nullptr && cupsGetDest(name, nullptr, count_, dests_) != nullptr) return name;
    const cups_dest_t* dest = cupsGetDest(nullptr, nullptr, count_, dests_);
    return dest != nullptr ? dest->name : nullptr;
  }

 private:
  cups_dest_t* dests_ = nullptr;
  int count_;
};

class CupsPrinter : public Printer {
 public:
  // No spooler reachable, or no destination, is a device fault.
  ErrorNumber Check() override {
    Destinations dests;
    return dests.DefaultName() != nullptr ? ErrorNumber::kNoError : ErrorNumber::kDeviceFault;
  }

  ErrorNumber Submit(std::string_view job) override {
    bool sent = false;
    return SubmitPieces([&](std::string& piece) {
      if (sent) return false;
      piece.assign(job);
      sent = true;
      return true;
    });
  }

  ErrorNumber SubmitPieces(const std::function<bool(std::string& piece)>& nextPiece) override {
    Destinations dests;
    const char* name = dests.DefaultName();
    if (name == nullptr) return ErrorNumber::kDeviceFault;
    const int jobId = cupsCreateJob(CUPS_HTTP_DEFAULT, name, "Morse test report", 0, nullptr);
    if (jobId == 0) return ErrorNumber::kDeviceFault;
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, name, jobId, "report", CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE) {
      cupsCancelJob2(CUPS_HTTP_DEFAULT, name, jobId, 0);
      return ErrorNumber::kDeviceIoError;
    }
    http_status_t written = HTTP_STATUS_CONTINUE;
    std::string piece;
    while (written == HTTP_STATUS_CONTINUE && nextPiece(piece)) {
      if (!piece.empty()) written = cupsWriteRequestData(CUPS_HTTP_DEFAULT, piece.data(), piece.size());
    }
    const ipp_status_t finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, name);
    if (written != HTTP_STATUS_CONTINUE || finished > IPP_STATUS_OK_EVENTS_COMPLETE) {
      cupsCancelJob2(CUPS_HTTP_DEFAULT, name, jobId, 0);
      return ErrorNumber::kDeviceIoError;
    }
    return ErrorNumber::kNoError;
  }
};

}  // namespace

std::unique_ptr<Printer> OpenPrinter() { return std::make_unique<CupsPrinter>(); }

}  // namespace platform
