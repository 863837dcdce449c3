// Builds the real devices and runs the trainer.
#include <cstdio>

int main() {
  std::fputs("morse-trainer: the terminal front end is being built\n", stderr);
  return 1;
}
