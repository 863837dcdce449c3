#pragma once
// The real screen and keyboard: the screen model shown on the terminal
// through ncurses (wide-character build), and keys read from it in raw mode,
// so that Ctrl+C and Ctrl+Z arrive as keys rather than ending the program.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "platform/keyboard.h"
#include "platform/signal_pipe.h"
#include "platform/terminal_frame.h"
#include "platform/text_screen.h"

typedef struct screen SCREEN;

namespace platform {

// Whether standard input and output are both terminals.
bool StdioIsTerminal();

struct TerminalSize {
  int rows = 0;
  int cols = 0;
};

// Asks a terminal of size `now` on `out` to grow until the screen fits
// (FitRequest), then waits on `resizeFd`, readable when the terminal was
// resized: each time, `resized` takes the new size, until the screen fits or
// `patience` has passed. A terminal that ignores the request costs the
// patience once; one that fits is asked nothing. Returns the size last known.
TerminalSize AskToFit(int out, int resizeFd, TerminalSize now, const std::function<TerminalSize()>& resized,
                      std::chrono::milliseconds patience);

class Terminal {
 public:
  // Takes over the terminal on standard input and output, and asks a
  // terminal too small for the screen to grow (AskToFit). Also restores it
  // when SIGTERM, SIGHUP, SIGINT or SIGQUIT arrive, then lets the signal end
  // the program as usual. Throws std::runtime_error when there is no usable
  // terminal. keepCursor: the cursor stays shown at the focus throughout,
  // for screen readers and braille displays, not only where text is typed.
  explicit Terminal(const TextScreen& screen, bool keepCursor = false);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // Shows the model: only the cells that changed since the last time go out.
  void Present();
  // The same, but only when the model changed at all (cheap enough to call
  // between polls).
  void PresentIfChanged();

  // The next key: nothing when none is waiting and wait is false, or when the
  // terminal has been given back; otherwise blocks without using the
  // processor. Resizes are handled on the way.
  std::optional<Key> ReadKey(bool wait);

  // Readable when the terminal was resized: a wait that does not read keys
  // watches it and then calls HandleResize, so the screen follows a resize
  // at once and typed keys stay for the next read.
  int ResizeFd() const { return resizes_ ? resizes_->Fd() : -1; }
  // Takes the terminal's new size and draws for it: the enlarge notice when
  // it is too small, the whole screen otherwise. A resize already drawn for
  // is not drawn again.
  void HandleResize();

  // Lent (true): another reader takes the terminal's input for a while (the
  // terminal as a Morse key), so the screen stops checking it for typed-ahead
  // keys, which would hold its updates back while keys stream in. Given back
  // (false): as before.
  void LendInput(bool lent);

  // Gives the terminal back (normal screen, cursor shown, cooked keys). Safe
  // to call more than once; nothing is shown afterwards.
  void Restore();

  bool Utf8() const { return utf8_; }

 private:
  void SetUpColours();
  int PairFor(int fore, int back) const;
  void DrawCell(int row, int col, Cell cell, int cols);
  void PutGlyph(int y, int x, std::uint8_t byte, std::uint8_t attr);
  void PlaceCursor(const Frame& frame);
  void CheckSize();
  TerminalSize TakeNewSize();
  void ShowEnlargeNotice(int rows, int cols);
  Key ReadEscape();
  void PushBack(const std::string& chars);
  void FailIfGone();
  void TraceKeyRead();

  const TextScreen& screen_;
  SCREEN* term_ = nullptr;
  bool active_ = false;
  bool utf8_ = false;
  bool tooSmall_ = false;
  bool keepCursor_ = false;
  int cursorState_ = -1;  // what curs_set last got
  ColourDepth depth_ = ColourDepth::kNone;
  Frame shown_;
  std::uint64_t shownVersion_ = 0;
  bool everShown_ = false;
  int failedReads_ = 0;
  std::optional<SignalPipe> resizes_;  // SIGWINCH
  int laidOutRows_ = 0;                // the size CheckSize last drew for
  int laidOutCols_ = 0;
  // MORSE_TRACE_KEYS=FILE: when each key was read, for bench/key_latency.sh.
  std::FILE* keyTrace_ = nullptr;
};

class TerminalKeyboard : public Keyboard {
 public:
  explicit TerminalKeyboard(Terminal& terminal) : terminal_(terminal) {}
  std::optional<Key> Inkey() override;
  Key WaitKey() override;

 private:
  Terminal& terminal_;
};

}  // namespace platform
