/*
 * Measures how much memory a piece of work needs by running it in a forked child, so that its
 * allocations, crashes and exits cannot touch the test process. The child sends back one
 * fixed-size Report through a pipe and ends with _exit, and the parent turns that report, or its
 * absence, into a PeakMemory. Under AddressSanitizer, allocation hooks count the live heap bytes
 * and stop the child as soon as the limit is passed. Otherwise the child resets the kernel's peak
 * resident size, caps its address space, and afterwards reads the growth from /proc/self/status.
 */
#include "support/peak_memory.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <new>
#include <sstream>

#if defined(__SANITIZE_ADDRESS__)
#define MORSE_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MORSE_TEST_ASAN 1
#endif
#endif

#ifdef MORSE_TEST_ASAN
// The sanitizer's allocator interface; GCC ships no header for it.
// NOLINTBEGIN(bugprone-reserved-identifier,readability-identifier-naming)
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, std::size_t),
                                              void (*freeHook)(const volatile void*));
std::size_t __sanitizer_get_allocated_size(const volatile void* p);
}
// NOLINTEND(bugprone-reserved-identifier,readability-identifier-naming)
#endif

namespace testing_support {
namespace {

// How the child ended; kFailed is also the default of a Report.
enum class ChildState : std::int32_t { kMeasured, kPastLimit, kCannotMeasure, kFailed };

// Written as raw bytes; parent and child come from one fork, so both sides share its layout.
struct Report {
  ChildState state = ChildState::kFailed;
  std::uint64_t bytes = 0;
};

// The pipe's write end, set only in the child.
int reportFd = -1;

// _exit skips destructors and atexit handlers, so the test framework's state is not run down a
// second time in the child; a short write exits with 2, which the parent reads as no report.
void SendAndExit(Report report) {
  if (write(reportFd, &report, sizeof report) != static_cast<ssize_t>(sizeof report)) _exit(2);
  _exit(0);
}

#ifdef MORSE_TEST_ASAN

std::atomic<std::int64_t> held{0};
std::atomic<std::int64_t> peak{0};
std::int64_t limit = 0;

void OnMalloc(const volatile void* /*p*/, std::size_t size) {
  const std::int64_t now = held += static_cast<std::int64_t>(size);
  std::int64_t before = peak.load();
  // Raises peak only while the new total is larger; a failed exchange reloads before and tries
  // again.
  while (now > before && !peak.compare_exchange_weak(before, now)) {
  }
  // Ends the child at once, reporting the bytes held at that moment.
  if (now > limit) SendAndExit({ChildState::kPastLimit, static_cast<std::uint64_t>(now)});
}

// The free hook is given only the pointer, so the sanitizer is asked for the block's size.
void OnFree(const volatile void* p) { held -= static_cast<std::int64_t>(__sanitizer_get_allocated_size(p)); }

void RunChild(const std::function<void()>& work, std::size_t limitBytes) {
  limit = static_cast<std::int64_t>(limitBytes);
  // Counting starts here, so allocations made before the hooks are installed do not add to held.
  __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
  work();
  SendAndExit({ChildState::kMeasured, static_cast<std::uint64_t>(peak.load())});
}

#else

// A field of /proc/self/status in bytes; 0 when missing.
std::uint64_t StatusBytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    // A prefix test: "VmRSS:   2048 kB" gives 2048 * 1024 bytes.
    if (line.rfind(field + ":", 0) != 0) continue;
    std::istringstream value(line.substr(field.size() + 1));
    std::uint64_t kib = 0;
    value >> kib;
    return kib * 1024;
  }
  return 0;
}

void RunChild(const std::function<void()>& work, std::size_t limitBytes) {
  {
    // "5" resets the peak resident size to the present one.
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5" << std::flush;
    // A write that fails means the peak cannot be reset, so no measurement is tried.
    if (!clear) SendAndExit({ChildState::kCannotMeasure, 0});
  }
  const std::uint64_t before = StatusBytes("VmRSS");
  const std::uint64_t size = StatusBytes("VmSize");
  if (before == 0 || size == 0) SendAndExit({ChildState::kCannotMeasure, 0});
  // Room for the limit and for what the allocator reserves beyond it.
  const rlim_t room = size + limitBytes + std::size_t{256} * 1024 * 1024;
  const rlimit cap{room, room};
  setrlimit(RLIMIT_AS, &cap);
  try {
    work();
  } catch (const std::bad_alloc&) {
    SendAndExit({ChildState::kPastLimit, 0});
  }
  const std::uint64_t highest = StatusBytes("VmHWM");
  // VmHWM is the peak since the reset; growth below the starting resident size counts as 0.
  const std::uint64_t grown = highest > before ? highest - before : 0;
  SendAndExit({grown > limitBytes ? ChildState::kPastLimit : ChildState::kMeasured, grown});
}

#endif

}  // namespace

PeakMemory MeasurePeakMemory(const std::function<void()>& work, std::size_t limitBytes) {
  int ends[2];
  // When the pipe or the fork fails, both flags are false and nothing is measured.
  if (pipe(ends) != 0) return {false, false, 0, "no pipe could be made"};
  const pid_t child = fork();
  if (child < 0) {
    close(ends[0]);
    close(ends[1]);
    return {false, false, 0, "no child process could be made"};
  }
  if (child == 0) {
    close(ends[0]);
    reportFd = ends[1];
    try {
      // RunChild always ends in SendAndExit, so the child never returns to the caller's code; any
      // exception it lets out is reported as kFailed.
      RunChild(work, limitBytes);
    } catch (...) {
      SendAndExit({ChildState::kFailed, 0});
    }
  }
  // The parent closes its write end so that the read sees end-of-file if the child dies without
  // writing.
  close(ends[1]);
  Report report;
  const bool got = read(ends[0], &report, sizeof report) == static_cast<ssize_t>(sizeof report);
  close(ends[0]);
  int status = 0;
  // Reaps the child whether or not a report came.
  waitpid(child, &status, 0);
  // No full report means the child ended some other way: a signal, its own exit, or the short
  // write in SendAndExit.
  if (!got) return {true, false, 0, "the work ended its process"};
  switch (report.state) {
    case ChildState::kMeasured: return {true, true, report.bytes, ""};
    case ChildState::kPastLimit: return {true, false, report.bytes, "the work went past the limit"};
    case ChildState::kCannotMeasure: return {false, false, 0, "/proc/self/clear_refs cannot be used"};
    case ChildState::kFailed: break;
  }
  return {true, false, 0, "the work threw"};
}

}  // namespace testing_support
