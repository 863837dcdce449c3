#include "devices/audio_key_source.h"

#include <algorithm>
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
  const SignalsBlocked blocked;
  listener_ = std::thread([this] { Listen(); });
}

AudioKeySource::~AudioKeySource() {
  // The capture hands over a piece every 20 ms, so the thread sees the stop
  // within one.
  stop_ = true;
  if (listener_.joinable()) listener_.join();
}

void AudioKeySource::Listen() {
  const int rate = capture_->SampleRate();
  std::vector<float> piece(static_cast<std::size_t>(std::max(1.0, rate * kPieceSeconds)));
  std::unique_ptr<ToneKey> key;
  while (!stop_) {
    if (!capture_->Read(piece)) {
      const std::string why = capture_->Error();
      queued_.Push(
          {SourceEnded{"the sound input has gone away" + (why.empty() ? std::string() : ": " + why)}});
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
    // The contacts first, then how far they reach: a reader that takes the
    // reach before the contacts never has one beyond what it read. Pushed
    // with every piece, even none, so the drill's silence is judged as it is
    // heard.
    queued_.Push(std::move(events));
    settledSeconds_ = std::max(settledSeconds_.load(), key->ToldUpTo().count());
  }
}

std::vector<KeyInputEvent> AudioKeySource::Read() {
  toldUpTo_ = std::chrono::duration<double>(settledSeconds_.load());
  return queued_.Take();
}

std::string AudioKeySource::Describe() const { return "a practice oscillator heard on " + name_; }

}  // namespace platform
