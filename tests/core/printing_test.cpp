#include "core/printing.h"

#include <gtest/gtest.h>

#include <utility>

namespace {

using core::PrinterError;
using platform::ErrorNumber;

TEST(PrinterErrorFor, MapsFailureNumbers) {
  const std::pair<ErrorNumber, PrinterError> cases[] = {
      {ErrorNumber::kNoError, PrinterError::kNone},
      {ErrorNumber::kDeviceFault, PrinterError::kFault},
      {ErrorNumber::kOutOfPaper, PrinterError::kFault},
      {ErrorNumber::kBadFileNameOrNumber, PrinterError::kFault},
      {ErrorNumber::kDeviceIoError, PrinterError::kOther},
      {ErrorNumber::kDiskFull, PrinterError::kOther},
      {ErrorNumber::kIllegalFunctionCall, PrinterError::kOther}};
  for (const auto& [number, expected] : cases) {
    EXPECT_EQ(core::PrinterErrorFor(number), expected) << platform::Number(number);
  }
}

}  // namespace
