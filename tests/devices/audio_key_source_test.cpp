// A practice oscillator heard: the tones' contacts stamped where they lay in
// the sound, through the pure rule and through the source's thread with a
// fake capture device.
#include "devices/audio_key_source.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <cmath>
#include <numbers>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "core/tables.h"
#include "support/fakes.h"
#include "support/keyed_text.h"

namespace {

using platform::Contact;
using platform::ContactEvent;
using platform::KeyInputEvent;
using platform::SourceEnded;

constexpr int kRate = 8000;
constexpr double kToneHz = 700;
constexpr double kEdgeMs = 4;  // a raised-cosine rise and fall inside each tone

const core::Tables& Tables() {
  static const core::Tables tables = core::FilledTables();
  return tables;
}

struct Mark {
  double fromMs;
  double toMs;
};

// An oscillator keyed as `parts` say, after `leadMs` of `leadNoise` (0:
// silence); the marks as keyed, in ms from the first sample.
struct Oscillator {
  std::vector<float> samples;
  std::vector<Mark> marks;
};

Oscillator Keyed(const std::vector<testing_support::KeyedPart>& parts, double leadMs, double leadNoise) {
  Oscillator out;
  testing_support::Jitter noise(5);
  const auto at = [](double ms) { return static_cast<std::size_t>(std::lround(ms * kRate / 1000)); };
  double ms = leadMs;
  for (const testing_support::KeyedPart& part : parts) {
    if (part.mark) out.marks.push_back({ms, ms + part.ms});
    ms += part.ms;
  }
  out.samples.resize(at(ms + 500));
  for (std::size_t i = 0; i < at(leadMs); ++i)
    out.samples[i] = static_cast<float>(leadNoise * noise.Normal());
  for (const Mark& mark : out.marks) {
    for (std::size_t i = at(mark.fromMs); i < at(mark.toMs); ++i) {
      const double t = static_cast<double>(i) * 1000 / kRate;
      const double edge = std::min({1.0, (t - mark.fromMs) / kEdgeMs, (mark.toMs - t) / kEdgeMs});
      const double shape = 0.5 - 0.5 * std::cos(std::numbers::pi * std::max(0.0, edge));
      out.samples[i] = static_cast<float>(
          0.5 * shape * std::sin(2 * std::numbers::pi * kToneHz * static_cast<double>(i) / kRate));
    }
  }
  return out;
}

std::vector<testing_support::KeyedPart> Paris(int words, double ditMs) {
  testing_support::Jitter none(1);
  std::string text = "PARIS";
  for (int i = 1; i < words; ++i) text += " PARIS";
  return testing_support::KeyText(Tables(), text, {.ditMs = ditMs}, none);
}

// Every tone comes out as a contact closed for its length, at its place:
// after silence, and after seconds of a noise with no tone in it, which the
// front end drops while it looks for the tone.
TEST(ToneKey, StampsEachToneWhereItLayInTheSound) {
  const struct {
    double leadMs;
    double leadNoise;
    double ditMs;
  } cases[] = {{1500, 0, 60}, {5000, 0.02, 60}, {300, 0, 40}};
  for (const auto& c : cases) {
    const Oscillator oscillator = Keyed(Paris(6, c.ditMs), c.leadMs, c.leadNoise);
    constexpr double kFirstSampleAt = 100;  // s, on the monotonic clock
    platform::ToneKey key(kRate, std::chrono::duration<double>(kFirstSampleAt));
    const std::string which = "lead " + std::to_string(c.leadMs) + " ms, dit " + std::to_string(c.ditMs);
    std::vector<ContactEvent> contacts;
    const std::span<const float> all(oscillator.samples);
    // No contact may come from before what was told, but for the measuring
    // of its edge (a fraction of a millisecond, which the keyer absorbs).
    double told = 0;
    for (std::size_t at = 0; at < all.size(); at += 160) {
      for (const ContactEvent& contact :
           key.Feed(all.subspan(at, std::min<std::size_t>(160, all.size() - at)))) {
        EXPECT_GE(contact.at.count(), told - 1e-3) << which << ": a contact from before what was told, by "
                                                   << (told - contact.at.count()) * 1000 << " ms";
        contacts.push_back(contact);
      }
      EXPECT_GE(key.ToldUpTo().count(), told) << which;
      told = key.ToldUpTo().count();
    }
    // The end of the sound is a silence heard, all but the window.
    EXPECT_NEAR((told - kFirstSampleAt) * 1000, static_cast<double>(all.size()) * 1000 / kRate, 60) << which;
    ASSERT_EQ(contacts.size(), 2 * oscillator.marks.size()) << which;
    for (std::size_t i = 0; i < oscillator.marks.size(); ++i) {
      const ContactEvent& down = contacts[2 * i];
      const ContactEvent& up = contacts[2 * i + 1];
      EXPECT_EQ(down.contact, Contact::kStraight);
      EXPECT_TRUE(down.down && !up.down) << which << ", mark " << i;
      EXPECT_NEAR((down.at.count() - kFirstSampleAt) * 1000, oscillator.marks[i].fromMs, 2)
          << which << ", " << i;
      EXPECT_NEAR((up.at.count() - kFirstSampleAt) * 1000, oscillator.marks[i].toMs, 2) << which << ", " << i;
    }
  }
}

// Hands out the sound as a device would, then is unplugged.
class FakeCapture : public platform::SoundCapture {
 public:
  explicit FakeCapture(std::vector<float> sound) : sound_(std::move(sound)) {}
  int SampleRate() const override { return kRate; }
  bool Read(std::span<float> into) override {
    if (at_ + into.size() > sound_.size()) return false;
    std::copy_n(sound_.begin() + static_cast<std::ptrdiff_t>(at_), into.size(), into.begin());
    at_ += into.size();
    return true;
  }
  std::string Error() const override { return "Connection terminated"; }

 private:
  std::vector<float> sound_;
  std::size_t at_ = 0;
};

TEST(AudioKeySource, QueuesTheTonesHeardAndEndsWithTheDevice) {
  const Oscillator oscillator = Keyed(Paris(5, 60), 1000, 0);
  testing_support::FakeClock clock;
  clock.Advance(50);
  platform::AudioKeySource source(clock, std::make_unique<FakeCapture>(oscillator.samples),
                                  "the default sound input");
  EXPECT_EQ(source.Describe(), "a practice oscillator heard on the default sound input");
  std::vector<KeyInputEvent> events;
  for (int waits = 0; waits < 1000; ++waits) {
    for (KeyInputEvent& event : source.Read()) events.push_back(std::move(event));
    if (!events.empty() && std::holds_alternative<SourceEnded>(events.back())) break;
    pollfd fd{source.WaitFd(), POLLIN, 0};
    ::poll(&fd, 1, 10);
  }
  ASSERT_EQ(events.size(), 2 * oscillator.marks.size() + 1);
  EXPECT_EQ(std::get<SourceEnded>(events.back()).reason,
            "the sound input has gone away: Connection terminated");
  // Stamped from the moment the first piece came (the fake clock's 50 s),
  // less the piece.
  const auto& first = std::get<ContactEvent>(events.front());
  EXPECT_NEAR((first.at.count() - 50 + 0.02) * 1000, oscillator.marks.front().fromMs, 2);
  const auto& last = std::get<ContactEvent>(events[events.size() - 2]);
  EXPECT_FALSE(last.down);
  EXPECT_NEAR((last.at.count() - 50 + 0.02) * 1000, oscillator.marks.back().toMs, 2);
}

}  // namespace
