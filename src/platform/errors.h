#pragma once
// Run-time failure numbers, as the program's error trap knows them.
//
// The platform layer maps every failure of its own onto one of these numbers
// so that the shell's ErrorTrap can decide in one place what happens next.

#include <stdexcept>
#include <string>

namespace platform {

enum class ErrorNumber : int {
  kNoError = 0,
  kIllegalFunctionCall = 5,  // an argument outside its range (screen column 0 …)
  kOutOfMemory = 7,
  kSubscriptOutOfRange = 9,
  kDeviceFault = 25,  // printer not ready, no spooler, no destination
  kOutOfPaper = 27,
  kBadFileNameOrNumber = 52,
  kFileNotFound = 53,
  kDeviceIoError = 57,
  kFileAlreadyExists = 58,
  kDiskFull = 61,
  kInputPastEnd = 62,
  kBadFileName = 64,
  kPermissionDenied = 70,
  kPathFileAccessError = 75,
  kPathNotFound = 76,
};

// The number as the user sees it in messages.
constexpr int Number(ErrorNumber error) { return static_cast<int>(error); }

// What an operation that reads something answers: the value, or the failure
// that kept it from being read (the value is then left empty).
template <typename T>
struct Result {
  ErrorNumber error = ErrorNumber::kNoError;
  T value{};

  bool Ok() const { return error == ErrorNumber::kNoError; }
};

// A failure that cannot be reported through a return value (a screen position
// off the screen is a caller's bug). The error trap catches it like any other.
class RuntimeError : public std::runtime_error {
 public:
  explicit RuntimeError(ErrorNumber number)
      : std::runtime_error("run-time error " + std::to_string(platform::Number(number))), number_(number) {}
  ErrorNumber Number() const { return number_; }

 private:
  ErrorNumber number_;
};

}  // namespace platform
