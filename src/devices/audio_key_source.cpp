#include "devices/audio_key_source.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <utility>

#include "core/tables.h"
#include "devices/audio_sinks.h"

namespace platform {
namespace {

// 20 ms at 48 kHz: what the capture device hands over at a time.
constexpr double kPieceSeconds = 0.02;

const core::Tables& Tables() {
  static const core::Tables tables = core::FilledTables();
  return tables;
}

}  // namespace

ToneKey::ToneKey(int sampleRate, std::chrono::duration<double> firstSampleAt)
    : firstMs_(firstSampleAt.count() * 1000), decoder_(Tables()), tones_(sampleRate, decoder_) {
  tones_.OnMark([this](double fromMs, double toMs) {
    const auto at = [this](double ms) { return std::chrono::duration<double>((firstMs_ + ms) / 1000); };
    heard_.push_back({Contact::kStraight, true, at(fromMs)});
    heard_.push_back({Contact::kStraight, false, at(toMs)});
  });
}

std::vector<ContactEvent> ToneKey::Feed(std::span<const float> samples) {
  tones_.Feed(samples);
  return std::exchange(heard_, {});
}

std::chrono::duration<double> ToneKey::ToldUpTo() const {
  return std::chrono::duration<double>((firstMs_ + tones_.SettledMs()) / 1000);
}

AudioKeySource::AudioKeySource(Clock& clock, std::unique_ptr<SoundCapture> capture, std::string name)
    : clock_(clock), capture_(std::move(capture)), name_(std::move(name)) {
  std::array<int, 2> ends{};
  if (::pipe2(ends.data(), O_NONBLOCK | O_CLOEXEC) != 0) {
    throw KeySourceError("No pipe could be made to listen to the sound input (too many open files?).");
  }
  wakeRead_ = ends[0];
  wakeWrite_ = ends[1];
  const SignalsBlocked blocked;
  listener_ = std::thread([this] { Listen(); });
}

AudioKeySource::~AudioKeySource() {
  {
    const std::lock_guard lock(mutex_);
    stop_ = true;
  }
  // The capture hands over a piece every 20 ms, so the thread sees the stop
  // within one.
  if (listener_.joinable()) listener_.join();
  ::close(wakeRead_);
  ::close(wakeWrite_);
}

void AudioKeySource::Listen() {
  const int rate = capture_->SampleRate();
  std::vector<float> piece(static_cast<std::size_t>(std::max(1.0, rate * kPieceSeconds)));
  std::unique_ptr<ToneKey> key;
  for (;;) {
    {
      const std::lock_guard lock(mutex_);
      if (stop_) return;
    }
    if (!capture_->Read(piece)) {
      const std::string why = capture_->Error();
      Queue({SourceEnded{"the sound input has gone away" + (why.empty() ? std::string() : ": " + why)}},
            std::nullopt);
      return;
    }
    // The first piece has just been handed over whole: its first sample was
    // heard a piece ago.
    if (!key) {
      const double pieceSeconds = static_cast<double>(piece.size()) / rate;
      key = std::make_unique<ToneKey>(
          rate, std::chrono::duration<double>(clock_.MonotonicSeconds() - pieceSeconds));
    }
    std::vector<KeyInputEvent> events;
    for (const ContactEvent& contact : key->Feed(piece)) events.emplace_back(contact);
    Queue(std::move(events), key->ToldUpTo());
  }
}

// The time told moves on with every piece, so the drill is woken for each:
// its silence is judged as it is heard.
void AudioKeySource::Queue(std::vector<KeyInputEvent> events,
                           std::optional<std::chrono::duration<double>> toldUpTo) {
  const std::lock_guard lock(mutex_);
  for (KeyInputEvent& event : events) queued_.push_back(std::move(event));
  if (toldUpTo) settled_ = std::max(settled_, *toldUpTo);
  const char byte = 1;
  // A full pipe already says that events wait.
  [[maybe_unused]] const ssize_t written = ::write(wakeWrite_, &byte, 1);
}

std::vector<KeyInputEvent> AudioKeySource::Read() {
  std::array<char, 64> bytes{};
  while (::read(wakeRead_, bytes.data(), bytes.size()) > 0) {
  }
  const std::lock_guard lock(mutex_);
  toldUpTo_ = settled_;
  return std::exchange(queued_, {});
}

std::string AudioKeySource::Describe() const { return "a practice oscillator heard on " + name_; }

}  // namespace platform
