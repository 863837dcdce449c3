/*
 * Tests the decode command and the decoder behind it. Audio comes from the trainer's own keying
 * path, sometimes through a simulated band. It goes to decoding::DecodeSamples, and the decoded
 * text and timing summary are checked against the text that was keyed. Other tests drive RunDecode
 * through string streams, feeding it WAV files, key-event text, standard input or a fake capture
 * device. They check the exit status, standard output and the error messages. One set of tables is
 * built once and shared by every render and decoder.
 */
#include "cli/decode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "air/air.h"
#include "audio_files/audio_file.h"
#include "cli/morse_job.h"
#include "decoding/tone_decoder.h"
#include "platform/audio_timeline.h"
#include "support/keyed_text.h"
#include "support/scratch_folder.h"

namespace cli {
namespace {

using testing_support::Jitter;
using testing_support::RandomText;

// Fewer samples than the default 48 kHz keep the slow renders quick; the
// decoder works at any rate.
constexpr int kRate = 8000;

// Built on the first call and kept for the rest of the process, so the many renders and decoders
// in these tests share one set of tables instead of filling a new set each time.
const core::Tables& Tables() {
  static const core::Tables tables = core::FilledTables();
  return tables;
}

// How a render is keyed and what the band does to it; unset is the
// trainer's own keying on a quiet band.
struct Keyed {
  // SetupAt copies weight and rise into MorseOptions as they are. Only snrDb decides whether
  // Render builds a band effect at all.
  std::optional<double> weight = std::nullopt;
  std::optional<double> riseMs = std::nullopt;
  std::optional<double> snrDb = std::nullopt;  // the band's own noise, in 500 Hz
};

// Only the speed, a fixed 700 Hz tone, the weight and the rise are set. The folder given is a path
// not expected to exist.
MorseSetup SetupAt(int wpm, const Keyed& keyed = {}) {
  MorseOptions options;
  options.wpm = wpm;
  options.toneHz = 700;
  options.weight = keyed.weight;
  options.riseMs = keyed.riseMs;
  return SetupFor(options, "/nonexistent-morse-folder");
}

// The project's own render of the text, lead-in and all, through the band
// as render --snr sends it.
std::vector<float> Render(std::string_view text, int wpm, double leadIn = 0.5, const Keyed& keyed = {}) {
  const MorseSetup setup = SetupAt(wpm, keyed);
  std::unique_ptr<platform::AirEffect> band;
  // With no SNR asked for, band stays empty and RenderMorse is handed a null effect pointer.
  if (keyed.snrDb) {
    MorseOptions options;
    options.snrDb = keyed.snrDb;
    band = air::MakeAir(ConditionsFor(options, setup, static_cast<std::uint64_t>(wpm), kRate));
  }
  std::vector<float> samples;
  RenderMorse(
      Tables(), text, setup, kRate, LeadInSamples(leadIn, kRate),
      [&](std::span<const float> piece) {
        samples.insert(samples.end(), piece.begin(), piece.end());
        return true;
      },
      {}, band.get());
  return samples;
}

// White noise whose power in 500 Hz is the tone's own power, so 0 dB SNR in
// 500 Hz, seeded: sound that holds no Morse.
void AddNoise(std::vector<float>& samples, double snrDb, std::uint64_t seed) {
  const double toneAmplitude = platform::kMorseAmplitude;
  const double tonePower = toneAmplitude * toneAmplitude / 2;
  // Noise power per hertz chosen so that the power falling in 500 Hz is the tone power divided by
  // 10^(snrDb/10).
  const double density = tonePower / std::pow(10, snrDb / 10) / 500;  // per Hz
  // White noise spread evenly up to the Nyquist frequency kRate / 2 has variance density times
  // that width. At 0 dB the density is P / 500 and the variance 4000 · P / 500 = 8P; with P = A² /
  // 2 that gives an sd of 2A, twice the tone's amplitude.
  const double sd = std::sqrt(density * kRate / 2);
  // Seeded, so each test adds the same noise on every run.
  Jitter noise(seed);
  for (float& x : samples) x += static_cast<float>(sd * noise.Normal());
}

struct Heard {
  decoding::Decoded decoded;
  decoding::AudioTrouble trouble;
};

// A fresh decoder for each call, so nothing it learns carries from one test to another. The
// trouble says why the sound held no Morse, and the text and parts are read from the decoder
// afterwards.
Heard Decode(const std::vector<float>& samples) {
  decoding::Decoder decoder(Tables());
  const decoding::AudioTrouble trouble = decoding::DecodeSamples(samples, kRate, decoder);
  return {{decoder.Text(), decoder.Parts()}, trouble};
}

double ErrorRate(const std::string& sent, const decoding::Decoded& decoded) {
  // Compares the decoded result with the sent text through ReportOn and keeps only the error rate
  // of that comparison.
  return decoding::ReportOn(decoded, sent).expected->errorRate;
}

// Ticks divided by ticks per second give seconds, and times 1000 gives the dit in milliseconds.
double DitMsAt(int wpm) { return SetupAt(wpm).timing.dit.Count() / platform::kTicksPerSecond * 1000; }

TEST(Decode, ReadsTheTrainersOwnRendersWithoutAnError) {
  for (const int wpm : {5, 12, 20, 30, 40}) {
    // The wpm seeds the random text, so each speed hears its own text but the same one on every
    // run.
    const std::string text = RandomText(static_cast<std::uint64_t>(wpm), 200);
    const Heard heard = Decode(Render(text, wpm));
    EXPECT_EQ(heard.decoded.text, text) << wpm << " wpm";
    // The render's tones rise and fall inside their length; the lengths
    // reported are the keyed ones all the same.
    const decoding::TimingSummary summary = decoding::SummaryOf(heard.decoded.parts);
    ASSERT_TRUE(summary.dahDitRatio) << wpm << " wpm";
    // Dahs of three dits, element gaps of one and character gaps of three are the proportions the
    // trainer keys with.
    EXPECT_NEAR(*summary.dahDitRatio, 3, 0.05) << wpm << " wpm";
    EXPECT_NEAR(summary.elementGap.mean, 1, 0.05) << wpm << " wpm";
    EXPECT_NEAR(summary.characterGap.mean, 3, 0.1) << wpm << " wpm";
    // The reported speed is checked through the dit length, within 3 % of the reported value.
    EXPECT_NEAR(summary.wpm, decoding::kDitMsAtOneWpm / DitMsAt(wpm), 0.03 * summary.wpm) << wpm << " wpm";
  }
}

// The edges are measured from the sound, whatever their length: the
// trainer's 4 ms, a hard 1 ms, a soft 8 ms (at 40 wpm that would be cut to
// half a dit, all edge and no tone, so it is left out there).
TEST(Decode, ReportsTheDahDitRatioTheRenderWasKeyedWith) {
  // Each case gives the speeds to try, the keying, and the dah/dit ratio it should yield: the
  // weight when one is set, else 3.
  struct Case {
    std::vector<int> wpms;
    Keyed keyed;
    double ratio;
  };
  for (const Case& c : {
           Case{{5, 12, 20, 30, 40}, {.weight = 2.5}, 2.5},
           Case{{5, 12, 20, 30, 40}, {.weight = 4}, 4},
           Case{{5, 20, 30}, {.riseMs = 1}, 3},
           Case{{5, 20, 30}, {.riseMs = 8}, 3},
           Case{{20}, {.weight = 3.5, .riseMs = 8}, 3.5},
       }) {
    for (const int wpm : c.wpms) {
      // Seeds start at 500, so these texts differ from those of the first test, which used 5 to
      // 40.
      const std::string text = RandomText(500 + static_cast<std::uint64_t>(wpm), 40);
      const Heard heard = Decode(Render(text, wpm, 0.5, c.keyed));
      // value_or gives 3 and 0 for the unset fields; they appear only in the failure message.
      const std::string which = std::to_string(wpm) + " wpm, weight " +
                                std::to_string(c.keyed.weight.value_or(3)) + ", rise " +
                                std::to_string(c.keyed.riseMs.value_or(0)) + " ms";
      EXPECT_EQ(heard.decoded.text, text) << which;
      const decoding::TimingSummary summary = decoding::SummaryOf(heard.decoded.parts);
      ASSERT_TRUE(summary.dahDitRatio) << which;
      EXPECT_NEAR(*summary.dahDitRatio, c.ratio, 0.05) << which;
      // The dit tracked learns a heavy fist's dahs over a few characters,
      // so its gaps in dits are checked at the standard weight.
      if (!c.keyed.weight) {
        EXPECT_NEAR(summary.elementGap.mean, 1, 0.05) << which;
      }
    }
  }
}

TEST(Decode, FollowsARenderThatSpeedsUpMidText) {
  const std::string first = RandomText(31, 100);
  const std::string second = RandomText(32, 100);
  // The trailing space keeps a word gap between the halves. The second render has no lead-in, so
  // the faster sending follows straight on.
  std::vector<float> samples = Render(first + " ", 20);
  const std::vector<float> faster = Render(second, 30, 0);
  samples.insert(samples.end(), faster.begin(), faster.end());
  const Heard heard = Decode(samples);
  // Up to 2 % errors are allowed here rather than an exact match.
  EXPECT_LE(ErrorRate(first + " " + second, heard.decoded), 0.02) << heard.decoded.text;
}

// The trainer's 12, 16, 20 and 24 wpm are about 15, 20, 25 and 30 by
// PARIS; the figures at other speeds are in bench/README.md.
TEST(Decode, ReadsThroughTheBandsNoiseAtZeroDbIn500Hz) {
  for (const int wpm : {5, 12, 16, 20, 24}) {
    const std::string text = RandomText(40 + static_cast<std::uint64_t>(wpm), 200);
    // snrDb of 0 makes Render build the band effect, so this noise comes from the band model, not
    // from AddNoise.
    const Heard heard = Decode(Render(text, wpm, 0.5, {.snrDb = 0}));
    EXPECT_LE(ErrorRate(text, heard.decoded), 0.05) << wpm << " wpm: " << heard.decoded.text;
  }
}

TEST(Decode, NamesWhatIsWrongWithSoundThatHoldsNoMorse) {
  // Three seconds of exact zeros at kRate.
  std::vector<float> silence(static_cast<std::size_t>(kRate * 3), 0.0f);
  EXPECT_EQ(Decode(silence).trouble, decoding::AudioTrouble::kSilent);
  std::vector<float> noise = silence;
  // Noise at 0 dB of the tone's power with no tone in it must be told apart from silence.
  AddNoise(noise, 0, 9);
  EXPECT_EQ(Decode(noise).trouble, decoding::AudioTrouble::kNoTone);
  // An empty buffer counts as silent too.
  EXPECT_EQ(Decode({}).trouble, decoding::AudioTrouble::kSilent);
}

struct Outcome {
  int status = 0;
  std::string out;
  std::string err;
};

// Input, output and errors are all string streams, so a test can check all three along with the
// exit status.
Outcome RunWith(const DecodeOptions& options, const std::string& input = {}) {
  std::istringstream in(input);
  std::ostringstream out;
  std::ostringstream err;
  const int status = RunDecode(options, in, out, err);
  return {status, out.str(), err.str()};
}

// The ASSERTs here return from this helper only, so a failure stops the writing but the calling
// test carries on.
void WriteWav(const std::filesystem::path& path, const std::vector<float>& samples) {
  std::string error;
  auto writer = platform::AudioFileWriter::Create(path, platform::AudioFileFormat::kWav, kRate, error);
  ASSERT_TRUE(writer) << error;
  ASSERT_TRUE(writer->Write(samples));
  auto pending = writer->Finish();
  ASSERT_TRUE(pending && pending->Commit(error)) << error;
}

// "12.5 down" lines of the keyed text, from 0.
std::string EventsOf(const std::vector<testing_support::KeyedPart>& parts) {
  std::ostringstream text;
  double at = 0;
  // Every part is written except a trailing silence. It is dropped so that the closing up line
  // below marks the end of the last tone. For a 60 ms dit, a 60 ms gap, a 180 ms dah and a 420 ms
  // trailing gap, the lines are 0 down, 60 up, 120 down and 300 up.
  for (std::size_t i = 0; i + 1 < parts.size() || (i < parts.size() && parts[i].mark); ++i) {
    text << at << (parts[i].mark ? " down\n" : " up\n");
    at += parts[i].ms;
  }
  text << at << " up\n";
  return text.str();
}

TEST(Decode, PrintsTheTextOfAFileOrStandardInput) {
  support::ScratchFolder folder;
  // The + is keyed as the AR prosign, which the decoder prints in brackets.
  WriteWav(folder / "cq.wav", Render("CQ CQ DE K1ABC +", 20));
  const Outcome run = RunWith({.input = (folder / "cq.wav").string()});
  EXPECT_EQ(run.status, kExitOk) << run.err;
  EXPECT_EQ(run.out, "CQ CQ DE K1ABC [AR]\n");
  std::ifstream file(folder / "cq.wav", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), {});
  // An input of "-" reads the same WAV bytes from standard input.
  EXPECT_EQ(RunWith({.input = "-"}, bytes).out, "CQ CQ DE K1ABC [AR]\n");
}

TEST(Decode, ReadsJitteredKeyEventFilesAtEverySpeed) {
  for (const double wpm : {5.0, 12.0, 20.0, 30.0, 40.0}) {
    const std::string text = RandomText(200 + static_cast<std::uint64_t>(wpm), 200);
    Jitter jitter(300 + static_cast<std::uint64_t>(wpm));
    const auto parts = testing_support::KeyText(
        Tables(), text, {.ditMs = decoding::kDitMsAtOneWpm / wpm, .jitterDits = 0.15}, jitter);
    const Outcome run = RunWith({.events = "-", .expect = text, .json = true}, EventsOf(parts));
    ASSERT_EQ(run.status, kExitOk) << run.err;
    const auto at = run.out.find("\"error_rate\": ");
    ASSERT_NE(at, std::string::npos) << run.out;
    // The key "error_rate" with its quotes, colon and space is 14 characters, so stod starts at
    // the number itself.
    EXPECT_LE(std::stod(run.out.substr(at + 14)), 0.02) << wpm << " wpm";
  }
}

TEST(Decode, ReportsTheSendingAgainstTheExpectedText) {
  Jitter jitter(1);
  const auto parts = testing_support::KeyText(Tables(), "PARIS PARIS", {.ditMs = 60, .dah = 3.5}, jitter);
  const std::string events = EventsOf(parts);
  const Outcome json = RunWith({.events = "-", .expect = "PARIS PARTS", .json = true}, events);
  ASSERT_EQ(json.status, kExitOk) << json.err;
  EXPECT_NE(json.out.find("\"dah_dit_ratio\": 3.500, \"dit\""), std::string::npos) << json.out;
  // Ten letters, the space not counted, with one of them wrong: 1 / 10 = 0.1000.
  EXPECT_NE(json.out.find("\"errors\": 1, \"extra\": 0, \"error_rate\": 0.1000"), std::string::npos)
      << json.out;
  EXPECT_NE(json.out.find("{\"sent\": \"T\", \"decoded\": \"I\", \"mark\": \"substituted\""),
            std::string::npos);
  EXPECT_NE(json.out.find("\"worst\": [{\"symbol\": \"T\", \"sent\": 1, \"wrong\": 1"), std::string::npos);
  const Outcome text = RunWith({.events = "-", .expect = "PARIS PARTS"}, events);
  EXPECT_NE(text.out.find("Errors:         1 of 10 characters (10.0 %)"), std::string::npos) << text.out;
  EXPECT_NE(text.out.find("Dah/dit ratio:  3.50"), std::string::npos) << text.out;
  // Positions count letters from 1 and skip the space: P A R I S P A R T puts T at 9.
  EXPECT_NE(text.out.find("  9: T read as I"), std::string::npos) << text.out;
}

TEST(Decode, RefusesInputThatHoldsNoMorse) {
  support::ScratchFolder folder;
  // Plain text under a .wav name, to be refused as not a sound file.
  std::ofstream(folder / "notes.wav") << "not a sound file at all\n";
  WriteWav(folder / "silence.wav", std::vector<float>(static_cast<std::size_t>(kRate) * 2, 0.0f));
  std::vector<float> noise(static_cast<std::size_t>(kRate) * 5, 0.0f);
  AddNoise(noise, 0, 3);
  WriteWav(folder / "noise.wav", noise);
  std::ofstream(folder / "keys.txt") << "0 down\n60 up\n120 dwn\n";
  struct Case {
    DecodeOptions options;
    std::string message;
  };
  // The trailing slash lets the message for the missing file be matched with its full path.
  const std::string at = folder.Path().string() + "/";
  for (const Case& c : {
           Case{{.input = at + "notes.wav"}, "notes.wav is not a sound file this program can read"},
           Case{{.input = at + "silence.wav"}, "silence.wav is silent"},
           Case{{.input = at + "noise.wav"}, "noise.wav holds no Morse"},
           Case{{.input = at + "missing.wav"}, "no file " + at + "missing.wav"},
           Case{{.events = at + "keys.txt"}, "keys.txt, line 3: expected \"down\" or \"up\""},
       }) {
    const Outcome run = RunWith(c.options);
    EXPECT_EQ(run.status, kExitFailed) << c.message;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    // A refused input writes nothing to standard output.
    EXPECT_EQ(run.out, "");
  }
}

TEST(Decode, RefusesOptionsThatCannotGoTogether) {
  for (const DecodeOptions& options : {
           // The cases are: no input at all, both audio and events, two expected texts, and an
           // expected text of #&. Each must be refused as bad use with the command's prefix.
           DecodeOptions{},
           DecodeOptions{.input = "a.wav", .events = "b.txt"},
           DecodeOptions{.input = "a.wav", .expect = "A", .expectFile = "b.txt"},
           DecodeOptions{.input = "a.wav", .expect = "#&"},
       }) {
    const Outcome run = RunWith(options);
    EXPECT_EQ(run.status, kExitBadUse) << run.err;
    EXPECT_NE(run.err.find("morse-trainer decode: "), std::string::npos);
  }
}

// A capture device that plays a recording and then goes away, as a USB
// sound card pulled out would.
class RecordedCapture final : public platform::SoundCapture {
 public:
  explicit RecordedCapture(std::vector<float> samples) : samples_(std::move(samples)) {}
  int SampleRate() const override { return kRate; }
  bool Read(std::span<float> into) override {
    // Read either fills the whole span or fails. Once fewer samples remain than are asked for, it
    // returns false and the tail is never delivered, which is how the device going away shows.
    if (at_ + into.size() > samples_.size()) return false;
    std::copy_n(samples_.begin() + static_cast<std::ptrdiff_t>(at_), into.size(), into.begin());
    at_ += into.size();
    return true;
  }
  // The same reason every time; the decode command adds it to its message after the failed read.
  std::string Error() const override { return "unplugged"; }

 private:
  std::vector<float> samples_;
  std::size_t at_ = 0;
};

TEST(Decode, LiveCapturePrintsTheTextAndKeepsItWhenTheDeviceGoes) {
  const std::vector<float> samples = Render("CQ DE K1ABC", 20);
  // The opener leaves its error string alone and returns a capture that plays the render.
  const CaptureOpener device = [&](std::string&) { return std::make_unique<RecordedCapture>(samples); };
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  // The device going away still ends with kExitOk, and the text decoded up to then is printed.
  EXPECT_EQ(RunDecode({.live = true}, in, out, err, device), kExitOk);
  EXPECT_EQ(out.str(), "CQ DE K1ABC\n");
  EXPECT_NE(err.str().find("the capture device went away: unplugged"), std::string::npos) << err.str();
  // No device at all: a message, and nothing decoded.
  const CaptureOpener none = [](std::string& error) {
    error = "cannot record from the sound server: Connection refused";
    // A null capture with the error filled in is how an opener says it failed. The message is
    // passed on after the command's prefix.
    return std::unique_ptr<platform::SoundCapture>();
  };
  std::ostringstream noOut;
  std::ostringstream noErr;
  EXPECT_EQ(RunDecode({.live = true}, in, noOut, noErr, none), kExitFailed);
  EXPECT_EQ(noErr.str(), "morse-trainer decode: cannot record from the sound server: Connection refused\n");
}

}  // namespace
}  // namespace cli
