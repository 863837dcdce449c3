#pragma once
// The real printer: each job goes unchanged, as raw bytes, to the default
// destination of the CUPS spooler.

#include <memory>

#include "platform/printer.h"

namespace platform {

std::unique_ptr<Printer> OpenPrinter();

}  // namespace platform
