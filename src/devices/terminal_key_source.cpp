/*
 * Makes the terminal act as a Morse key by switching on its key press and release reports. The
 * constructor writes the protocol query and reads until the terminal's device-attributes answer
 * arrives or patience runs out. It fails unless a keyboard-flags reply came in that time, and any
 * keys typed meanwhile are kept in early_. Read hands those over first, then drains the input
 * without blocking and turns key reports into clock-stamped events. The destructor pops the
 * protocol and reads until a second device-attributes answer. All three reach the terminal's bytes
 * only through ReadSome and the one parser_.
 */
#include "devices/terminal_key_source.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string_view>

#include "devices/terminal.h"

namespace platform {
namespace {

using std::chrono::milliseconds;
using SteadyClock = std::chrono::steady_clock;

// A terminal that speaks the protocol never sends a lone Esc; one that is
// still followed by nothing after this long is the Esc key.
constexpr milliseconds kLoneEscWait{25};
// Read keeps reading while a read fills this whole buffer, since a full buffer may mean more bytes
// are still waiting.
constexpr std::size_t kReadSize = 512;

// Retries after a signal interrupts the write; any other error or a zero-byte write returns false,
// with the rest of the bytes unsent.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Joins the names of every key bound to contact with " or ", in binding order. An empty result,
// meaning nothing is bound, is how Describe leaves that contact out.
std::string KeyList(const TerminalContactKeys& contacts, Contact contact) {
  std::string names;
  for (const auto& binding : contacts.bindings) {
    if (binding.contact != contact) continue;
    if (!names.empty()) names += " or ";
    names += KittyKeyName(binding.code);
  }
  return names;
}

}  // namespace

std::string TerminalCannotKeyMessage() {
  return "This terminal does not report key releases, so it cannot be your key. Use a terminal that "
         "speaks the kitty keyboard protocol (kitty, foot, WezTerm, Ghostty; not through tmux or "
         "screen), or key through an input device, a serial port or a MIDI adapter.";
}

TerminalKeySource::TerminalKeySource(Clock& clock, TerminalKeyOptions options)
    : clock_(clock), options_(std::move(options)) {
  if (!WriteAll(options_.outFd, kitty::kQuery)) {
    throw KeySourceError("The terminal cannot be written to, so it cannot be your key.");
  }
  // The deadline is fixed once, so each ReadSome gets only what is left. With patience 1000 ms and
  // a first batch after 300 ms, the next read waits at most about 700 ms.
  const auto deadline = SteadyClock::now() + options_.patience;
  bool speaks = false;
  bool answered = false;
  while (!answered) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - SteadyClock::now());
    // Timing out ends the loop quietly; only the lack of a flags reply makes the check below fail,
    // so a flags reply with no attributes answer still succeeds.
    if (left.count() <= 0) break;
    std::vector<KittyInput> inputs;
    if (ReadSome(inputs, left) < 0) throw KeySourceError("The terminal has gone away.");
    for (const KittyInput& input : inputs) {
      if (std::holds_alternative<KittyFlagsReply>(input)) speaks = true;
      if (std::holds_alternative<DeviceAttributesReply>(input)) answered = true;
    }
    // Key reports that arrive during the handshake become events now and wait in early_ for the
    // first Read.
    Take(inputs, early_);
  }
  if (!speaks) throw KeySourceError(TerminalCannotKeyMessage());
  if (!WriteAll(options_.outFd, kitty::Push(kitty::kKeyingFlags))) {
    throw KeySourceError("The terminal cannot be written to, so it cannot be your key.");
  }
  // Lent only once the protocol is pushed, so the full-screen terminal stops reading input just
  // when this source starts.
  Lend(true);
}

TerminalKeySource::~TerminalKeySource() {
  Lend(false);
  // Lend(false) runs first so the terminal takes its input back on every path. After the terminal
  // has gone away, nothing is written or read.
  if (ended_) return;
  // Reports already on their way when the pop arrives would reach the
  // trainer's own key reading as stray keys: everything up to the answer to
  // the request behind the pop belongs here.
  std::string closing(kitty::kPop);
  closing += kitty::kDeviceAttributes;
  if (!WriteAll(options_.outFd, closing)) return;
  const auto deadline = SteadyClock::now() + options_.patience;
  for (;;) {
    const auto left = std::chrono::duration_cast<milliseconds>(deadline - SteadyClock::now());
    if (left.count() <= 0) return;
    std::vector<KittyInput> inputs;
    if (ReadSome(inputs, left) < 0) return;
    for (const KittyInput& input : inputs) {
      // Everything read before this answer, keys included, is dropped here.
      if (std::holds_alternative<DeviceAttributesReply>(input)) return;
    }
  }
}

void TerminalKeySource::Lend(bool lent) {
  if (options_.terminal != nullptr) options_.terminal->LendInput(lent);
}

std::string TerminalKeySource::Describe() const {
  const std::string straight = KeyList(options_.contacts, Contact::kStraight);
  const std::string dit = KeyList(options_.contacts, Contact::kDit);
  const std::string dah = KeyList(options_.contacts, Contact::kDah);
  std::string text;
  if (!straight.empty()) text = "a straight key on " + straight;
  if (!dit.empty() || !dah.empty()) {
    if (!text.empty()) text += ", ";
    text +=
        "paddles: dit on " + (dit.empty() ? "nothing" : dit) + ", dah on " + (dah.empty() ? "nothing" : dah);
  }
  return text + " (the terminal)";
}

long TerminalKeySource::ReadSome(std::vector<KittyInput>& inputs, milliseconds patience) {
  pollfd fd{options_.inFd, POLLIN, 0};
  int ready = 0;
  do {
    // A patience of zero makes poll return at once, which is how Read avoids blocking.
    ready = ::poll(&fd, 1, static_cast<int>(patience.count()));
  } while (ready < 0 && errno == EINTR);
  if (ready < 0) return -1;
  if (ready == 0) return 0;
  if ((fd.revents & POLLIN) == 0) return -1;  // hung up or broken, nothing left to read
  std::array<char, kReadSize> bytes{};
  ssize_t n = 0;
  do {
    n = ::read(options_.inFd, bytes.data(), bytes.size());
  } while (n < 0 && errno == EINTR);
  // Nothing to read on a non-blocking descriptor counts as zero bytes, not as the terminal ending.
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
  if (n <= 0) return -1;
  // The completed inputs from this read are appended after any already in the vector.
  for (KittyInput& input : parser_.Feed(std::string_view(bytes.data(), static_cast<std::size_t>(n)))) {
    inputs.push_back(std::move(input));
  }
  return n;
}

void TerminalKeySource::Take(const std::vector<KittyInput>& inputs, std::vector<KeyInputEvent>& events) {
  // One timestamp serves the whole batch, so every event from one read shares it.
  const std::chrono::duration<double> at(clock_.MonotonicSeconds());
  for (const KittyInput& input : inputs) {
    const auto* key = std::get_if<KittyKey>(&input);
    // Only key reports can become events. Replies are skipped, and KeyInputFromKitty may also
    // yield nothing for a key.
    if (key == nullptr) continue;
    if (auto event = KeyInputFromKitty(*key, options_.contacts, at)) events.push_back(std::move(*event));
  }
}

std::vector<KeyInputEvent> TerminalKeySource::Read() {
  // Cleared after the move because a moved-from vector's contents are unspecified.
  std::vector<KeyInputEvent> events = std::move(early_);
  early_.clear();
  if (ended_) return events;
  long got = 0;
  do {
    std::vector<KittyInput> inputs;
    // Zero patience means Read never blocks; the caller waits on WaitFd instead.
    got = ReadSome(inputs, milliseconds(0));
    Take(inputs, events);
  } while (got == static_cast<long>(kReadSize));
  // An Esc the parser still holds may begin a report or be the Esc key itself. If no byte comes
  // within kLoneEscWait, Flush releases it as the key.
  if (got >= 0 && parser_.HoldsLoneEsc()) {
    std::vector<KittyInput> inputs;
    got = ReadSome(inputs, kLoneEscWait);
    if (got == 0) inputs = parser_.Flush();
    Take(inputs, events);
  }
  // A -1 from any read ends the source. ended_ blocks later reads and the destructor's closing
  // exchange, and SourceEnded tells the caller.
  if (got < 0) {
    ended_ = true;
    events.emplace_back(SourceEnded{"the terminal has gone away"});
  }
  return events;
}

}  // namespace platform
