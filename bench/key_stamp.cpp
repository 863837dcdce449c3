// Logs when each byte typed into its terminal arrives: the terminal in raw
// mode, one blocking read at a time, and per byte a line "SECONDS BYTE" with
// the CLOCK_MONOTONIC time the read returned (the same clock as
// steady_clock). Run in a tmux pane, it measures what tmux alone takes to
// deliver a key to a program (bench/key_latency.sh). A "q" ends it.
//   key_stamp OUT_FILE
//   key_stamp --offset     prints CLOCK_MONOTONIC less CLOCK_REALTIME (s)

#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <string_view>

namespace {

double Seconds(clockid_t clock) {
  timespec now{};
  clock_gettime(clock, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::string_view(argv[1]) == "--offset") {
    std::printf("%.6f\n", Seconds(CLOCK_MONOTONIC) - Seconds(CLOCK_REALTIME));
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: key_stamp OUT_FILE\n");
    return 2;
  }
  std::FILE* out = std::fopen(argv[1], "w");
  if (out == nullptr) {
    std::perror(argv[1]);
    return 1;
  }
  termios saved{};
  const bool terminal = tcgetattr(STDIN_FILENO, &saved) == 0;
  if (terminal) {
    termios raw = saved;
    cfmakeraw(&raw);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  }
  std::printf("key_stamp: ready\r\n");
  std::fflush(stdout);
  unsigned char bytes[64];
  bool done = false;
  while (!done) {
    const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
    const double seconds = Seconds(CLOCK_MONOTONIC);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) {
      std::fprintf(out, "%.6f %d\n", seconds, bytes[i]);
      if (bytes[i] == 'q') done = true;
    }
    std::fflush(out);
  }
  if (terminal) tcsetattr(STDIN_FILENO, TCSANOW, &saved);
  return std::fclose(out) == 0 ? 0 : 1;
}
