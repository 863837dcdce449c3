#include "devices/cups_printer.h"

#include <cups/cups.h>

#include <memory>
#include <string>
#include <string_view>

namespace platform {
namespace {

// The destinations known to the spooler, freed on every way out.
class Destinations {
 public:
  Destinations()
      : count_(cupsGetDests2(CUPS_HTTP_DEFAULT, &dests_)),
        unreachable_(count_ == 0 && cupsLastError() == IPP_STATUS_ERROR_SERVICE_UNAVAILABLE) {}
  ~Destinations() { cupsFreeDests(count_, dests_); }
  Destinations(const Destinations&) = delete;
  Destinations& operator=(const Destinations&) = delete;

  // The default destination, or nullptr. A default named by the user's
  // options alone counts only when the spooler knows it, so that a stopped
  // spooler reads as a printer fault before anything is sent.
  const cups_dest_t* Default() const {
    const char* name = cupsGetDefault2(CUPS_HTTP_DEFAULT);
    if (name != nullptr) {
      if (const cups_dest_t* dest = cupsGetDest(name, nullptr, count_, dests_)) return dest;
    }
    return cupsGetDest(nullptr, nullptr, count_, dests_);
  }

  // Why there is no default destination.
  std::string NoDefaultReason() const {
    if (unreachable_) return "No print scheduler: CUPS is not running or cannot be reached";
    if (count_ == 0) return "CUPS has no printer set up";
    return "CUPS has no default printer: choose one with lpoptions -d NAME";
  }

 private:
  cups_dest_t* dests_ = nullptr;
  int count_;
  bool unreachable_;
};

// What the queue's state message says (a stopped or rejecting queue's
// reason, as its administrator gave it), or "".
std::string StateMessage(const char* name) {
  ipp_t* request = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
  char uri[HTTP_MAX_URI];
  httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof uri, "ipp", nullptr, "localhost", 0, "/printers/%s",
                   name);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
  ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", nullptr,
               "printer-state-message");
  ipp_t* response = cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/");
  std::string message;
  if (response != nullptr) {
    if (ipp_attribute_t* attribute = ippFindAttribute(response, "printer-state-message", IPP_TAG_ZERO)) {
      const char* text = ippGetString(attribute, 0, nullptr);
      if (text != nullptr) message = text;
    }
    ippDelete(response);
  }
  return message;
}

// Why the queue takes no jobs now, or "" when it takes them.
std::string RefusalReason(const cups_dest_t& dest) {
  const char* accepting = cupsGetOption("printer-is-accepting-jobs", dest.num_options, dest.options);
  if (accepting == nullptr || std::string_view(accepting) != "false") return "";
  std::string reason = std::string("Printer ") + dest.name + " is not accepting jobs";
  const std::string message = StateMessage(dest.name);
  if (!message.empty()) reason += ": " + message;
  return reason;
}

class CupsPrinter : public Printer {
 public:
  // No spooler reachable, no destination, or one that takes no jobs, is a
  // device fault.
  ErrorNumber Check() override {
    const Destinations dests;
    const cups_dest_t* dest = FindDefault(dests);
    if (dest == nullptr) return ErrorNumber::kDeviceFault;
    reason_ = RefusalReason(*dest);
    return reason_.empty() ? ErrorNumber::kNoError : ErrorNumber::kDeviceFault;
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
    const Destinations dests;
    const cups_dest_t* dest = FindDefault(dests);
    if (dest == nullptr) return ErrorNumber::kDeviceFault;
    const char* name = dest->name;
    const int jobId = cupsCreateJob(CUPS_HTTP_DEFAULT, name, "Morse test report", 0, nullptr);
    if (jobId == 0) return Failed(ErrorNumber::kDeviceFault);
    if (cupsStartDocument(CUPS_HTTP_DEFAULT, name, jobId, "report", CUPS_FORMAT_RAW, 1) !=
        HTTP_STATUS_CONTINUE) {
      cupsCancelJob2(CUPS_HTTP_DEFAULT, name, jobId, 0);
      return Failed(ErrorNumber::kDeviceIoError);
    }
    http_status_t written = HTTP_STATUS_CONTINUE;
    std::string piece;
    while (written == HTTP_STATUS_CONTINUE && nextPiece(piece)) {
      if (!piece.empty()) written = cupsWriteRequestData(CUPS_HTTP_DEFAULT, piece.data(), piece.size());
    }
    const ipp_status_t finished = cupsFinishDocument(CUPS_HTTP_DEFAULT, name);
    if (written != HTTP_STATUS_CONTINUE || finished > IPP_STATUS_OK_EVENTS_COMPLETE) {
      const ErrorNumber error = Failed(ErrorNumber::kDeviceIoError);
      cupsCancelJob2(CUPS_HTTP_DEFAULT, name, jobId, 0);
      return error;
    }
    return ErrorNumber::kNoError;
  }

  std::string FailureReason() const override { return reason_; }

 private:
  // The default destination among `dests` (which must outlive the use of
  // it), or nullptr with the reason kept for FailureReason(). Clears the
  // reason of an earlier call either way.
  const cups_dest_t* FindDefault(const Destinations& dests) {
    const cups_dest_t* dest = dests.Default();
    reason_ = dest == nullptr ? dests.NoDefaultReason() : std::string();
    return dest;
  }

  // The spooler's own words for the request that just failed.
  ErrorNumber Failed(ErrorNumber error) {
    const char* text = cupsLastErrorString();
    reason_ = text != nullptr ? std::string("CUPS: ") + text : std::string();
    return error;
  }

  std::string reason_;
};

}  // namespace

std::unique_ptr<Printer> OpenPrinter() { return std::make_unique<CupsPrinter>(); }

}  // namespace platform
