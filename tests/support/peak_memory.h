#pragma once
// The most memory a piece of work holds at once, measured in a child process
// so that the work cannot harm the test process and its memory is not
// mistaken for the test's.
//
// Without AddressSanitizer: the child's peak resident size (its high-water
// mark reset first), with an address-space limit so that work that grows
// without bound fails quickly instead of taking the machine. Under
// AddressSanitizer, whose shadow and quarantine make resident size and
// address-space limits meaningless: the peak of the bytes held on the heap,
// counted by the sanitizer's allocation hooks, the work stopped once past the
// limit.

#include <cstddef>
#include <functional>
#include <string>

namespace testing_support {

struct PeakMemory {
  bool measured = false;  // false: this machine cannot measure it (see why)
  bool withinLimit = false;
  std::size_t bytes = 0;  // the peak beyond what the process held before
  std::string why;        // when not measured or not within the limit
};

PeakMemory MeasurePeakMemory(const std::function<void()>& work, std::size_t limitBytes);

// The bound file readers keep to: three times the file and 50 MB.
constexpr std::size_t FileMemoryLimit(std::size_t fileBytes) { return 3 * fileBytes + 50'000'000; }

}  // namespace testing_support
