/*
 * Renders Morse through support::Render into a fresh ScratchFolder for each case, then reads the
 * audio back with platform::ReadAudioFile and checks it against what cli computes separately. The
 * length must equal cli::MorseSampleCount plus the lead-in, and every edge must fall on an exact
 * tone timeline built from morse::CharacterElements. ExactTones builds that timeline, Peak
 * measures a span of samples, and ExpectEdgesOnTheTimeline combines the two. Bad options must exit
 * with kExitBadUse, print exactly one line and leave the folder empty. Other tests pin down key
 * files, tags, the MORSE.DTA settings, warnings for characters without Morse, and that seeded band
 * conditions come out the same byte for byte.
 */
#include "cli/render.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "audio_files/audio_file.h"
#include "cli/class_test.h"
#include "cli/drawn_groups.h"
#include "cli/send.h"
#include "learning/koch.h"
#include "platform/audio_timeline.h"
#include "platform/sound.h"
#include "support/fakes.h"
#include "support/render_run.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;

using Folder = support::ScratchFolder;

using support::Render;
using support::TextOptions;

// Where every tone of the text must lie, from the exact sums of the element
// lengths in long double: [start, end) in samples, rounded only at the edge.
struct Interval {
  // First sample of the tone, counted from sample 0 of the file, so the lead-in is included.
  std::int64_t start;
  // One past the last sample of the tone.
  std::int64_t end;
};
// Keeps the running position in ticks as an exact long double sum and rounds each boundary on its
// own, so rounding never builds up across a long text. Gaps only advance the sum; only tones are
// pushed. For instance, with 2.5 samples per tick, a tone from tick 0 to 3.2 becomes [0, 8), and
// with a leadIn of 60000 it becomes [60000, 60008).
std::vector<Interval> ExactTones(const std::string& symbols, const morse::PassTiming& timing, int rate,
                                 std::int64_t leadIn = 0) {
  // The same filled tables the characters are looked up in for the render, so the elements match.
  const core::Tables tables = core::FilledTables();
  std::vector<Interval> tones;
  long double ticks = 0;
  const long double samplesPerTick = rate / static_cast<long double>(platform::kTicksPerSecond);
  for (const char c : symbols) {
    for (const morse::Element& e : morse::CharacterElements(tables, c, timing)) {
      // The start is rounded from the sum before this element is added, and the end from the sum
      // after it.
      const std::int64_t start = std::llround(ticks * samplesPerTick);
      ticks += e.ticks.Count();
      if (e.IsTone()) tones.push_back({leadIn + start, leadIn + std::llround(ticks * samplesPerTick)});
    }
  }
  return tones;
}

// Largest absolute sample in [from, to), clamped to the vector, so a range starting before 0 or
// running past the end reads only what exists, and an empty range gives 0.
float Peak(const std::vector<float>& s, std::int64_t from, std::int64_t to) {
  float peak = 0;
  for (std::int64_t n = std::max<std::int64_t>(from, 0); n < to && n < static_cast<std::int64_t>(s.size());
       ++n) {
    peak = std::max(peak, std::fabs(s[static_cast<std::size_t>(n)]));
  }
  return peak;
}

// Silence exactly outside every tone, full strength inside each one just
// past its 4 ms (or shorter) edges: every edge sits on its exact sample.
void ExpectEdgesOnTheTimeline(const std::vector<float>& samples, const std::vector<Interval>& tones, int rate,
                              const std::string& what) {
  // An empty list would let every check below pass with nothing checked.
  ASSERT_FALSE(tones.empty());
  std::int64_t silentFrom = 0;
  for (const Interval& tone : tones) {
    // Exactly zero between the end of the previous tone and this start; on the first tone this
    // covers the whole lead-in from sample 0.
    EXPECT_EQ(Peak(samples, silentFrom, tone.start), 0.0f) << what << ": sound before " << tone.start;
    // Length in samples of the tone's rising and falling ramps, as platform::SampleTimeline gives
    // it for this tone's length and rate.
    const std::int64_t edge = platform::SampleTimeline::EdgeSamples(tone.end - tone.start, rate);
    // The first sample of the tone is still almost silent, so the ramp starts on tone.start and
    // not earlier.
    EXPECT_LT(Peak(samples, tone.start, tone.start + 1), 0.01f) << what;
    // rate / 250 is a 4 ms window, 192 samples at 48000: just after the rising ramp, the tone must
    // already be near full strength.
    EXPECT_GT(Peak(samples, tone.start + edge, tone.start + edge + rate / 250), 0.45f)
        << what << " at " << tone.start;
    // The same 4 ms window, ending where the falling ramp starts.
    EXPECT_GT(Peak(samples, tone.end - edge - rate / 250, tone.end - edge), 0.45f)
        << what << " at " << tone.end;
    silentFrom = tone.end;
  }
  // The trailing silences after the last tone run up to the end of the file.
  EXPECT_EQ(Peak(samples, silentFrom, static_cast<std::int64_t>(samples.size())), 0.0f) << what;
}

// After the lead-in's silence: the lead-in is exact too, so the first tone
// starts on its sample.
TEST(Render, AWavHoldsTheExactTimelinePlainAndFarnsworth) {
  struct Case {
    const char* name;
    int wpm;
    int calibration;
    std::optional<int> farnsworth;
    int rate;
    double leadIn;
  };
  // The cases mix rates, calibrations, a Farnsworth speed and lead-ins: 0.0001 s at 8000 Hz is
  // llround(0.8) = 1 sample, and 1.25 s at 48000 Hz is 60000 samples.
  const Case cases[] = {
      {"40 wpm", 40, 180, std::nullopt, 48000, 0.5},
      {"13 wpm, calibration 142", 13, 142, std::nullopt, 44100, 0},
      {"20 wpm at 8 wpm spacing", 20, 180, 8, 48000, 1.25},
      {"5 wpm, calibration 300", 5, 300, std::nullopt, 8000, 0.0001},
  };
  for (const Case& c : cases) {
    Folder folder;
    // Lower case plus a bracketed prosign; the symbols string below shows they are sent
    // upper-cased, with [ar] as +.
    cli::MorseOptions options = TextOptions("PARIS cq 5nn [ar]", folder.Path() / "out.wav");
    options.wpm = c.wpm;
    options.calibration = c.calibration;
    options.farnsworthWpm = c.farnsworth;
    options.sampleRate = c.rate;
    options.leadInSeconds = c.leadIn;
    ASSERT_EQ(Render(options, folder), cli::kExitOk) << c.name;
    const auto file = platform::ReadAudioFile(folder.Path() / "out.wav");
    ASSERT_TRUE(file) << c.name;
    EXPECT_EQ(file->sampleRate, c.rate);
    EXPECT_EQ(file->channels, 1);

    const core::Tables tables = core::FilledTables();
    // The setup is rebuilt from the same options and folder, so its timing matches the one the
    // render used.
    const cli::MorseSetup setup = cli::SetupFor(options, folder.Path());
    const std::string symbols = "PARIS CQ 5NN +";
    const std::int64_t leadIn = std::llround(c.leadIn * c.rate);
    EXPECT_EQ(static_cast<std::int64_t>(file->samples.size()),
              leadIn + cli::MorseSampleCount(tables, symbols, setup, c.rate))
        << c.name << ": the lead-in and the whole timeline, trailing silences included";
    ExpectEdgesOnTheTimeline(file->samples, ExactTones(symbols, setup.timing, c.rate, leadIn), c.rate,
                             c.name);
    // Only the requested file is left in the folder.
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"out.wav"}) << c.name;
  }
}

// With no MORSE.DTA the trainer's defaults hold. A MORSE.DTA supplies speed, tone and calibration.
// Options that are given override the file's speed and tone, while the file's calibration remains.
TEST(Render, TheTrainersTimingAndSettingsFile) {
  Folder folder;
  cli::MorseOptions options = TextOptions("E", folder.Path() / "e.wav");
  // No settings file: the trainer's defaults, 30 wpm at calibration 180.
  EXPECT_DOUBLE_EQ(cli::SetupFor(options, folder.Path()).timing.dit.Count(), (3095.0f / 180.0f) / 30.0f);
  EXPECT_EQ(cli::SetupFor(options, folder.Path()).toneHz, 550);
  {
    std::ofstream dta(folder.Path() / "MORSE.DTA", std::ios::binary);
    // Two CRLF lines; going by the checks below, the first gives 12 wpm and 700 Hz and the second
    // gives calibration 142.
    dta << " 12  700  0 COL\r\n 142  21.79577 OFF\r\n";
  }
  cli::MorseSetup setup = cli::SetupFor(options, folder.Path());
  EXPECT_DOUBLE_EQ(setup.timing.dit.Count(), (3095.0f / 142.0f) / 12.0f);
  EXPECT_EQ(setup.toneHz, 700);
  options.wpm = 20;
  options.toneHz = 800;
  setup = cli::SetupFor(options, folder.Path());
  EXPECT_DOUBLE_EQ(setup.timing.dit.Count(), (3095.0f / 142.0f) / 20.0f);
  EXPECT_EQ(setup.toneHz, 800);
  // No Farnsworth speed was given, so there is no extra gap unit.
  EXPECT_EQ(setup.timing.gapUnit.Count(), 0);
}

TEST(Render, EveryFormatIsWrittenAndReadsBackAtItsLength) {
  struct Case {
    const char* name;
    int rate;
    double toleranceSeconds;
  };
  // Lossy formats get 0.05 s of slack, 2400 samples at 48000, since their length may differ
  // slightly from the timeline. The upper-case X.WAV at 22050 checks that the extension is matched
  // whatever its case, and that WAV takes another rate.
  const Case cases[] = {
      {"x.wav", 48000, 0},     {"x.flac", 48000, 0},   {"x.ogg", 48000, 0.05},
      {"x.opus", 48000, 0.05}, {"x.mp3", 48000, 0.05}, {"X.WAV", 22050, 0},
  };
  for (const Case& c : cases) {
    const auto format = platform::AudioFormatFor(c.name);
    ASSERT_TRUE(format) << c.name;
    // A format that cannot be written at this rate is reported as a failure with its reason, and
    // the next case still runs.
    if (!platform::AudioFormatProblem(*format, c.rate).empty()) {
      ADD_FAILURE() << c.name << ": " << platform::AudioFormatProblem(*format, c.rate);
      continue;
    }
    Folder folder;
    cli::MorseOptions options = TextOptions("cq test", folder.Path() / c.name);
    options.sampleRate = c.rate;
    std::string message;
    ASSERT_EQ(Render(options, folder, &message), cli::kExitOk) << c.name << ": " << message;
    const auto file = platform::ReadAudioFile(folder.Path() / c.name);
    ASSERT_TRUE(file) << c.name;
    const core::Tables tables = core::FilledTables();
    // 0.5 s of lead-in is 24000 samples at 48000 or 11025 at 22050, followed by the timeline of
    // the upper-cased text.
    const std::int64_t expected =
        std::llround(0.5 * c.rate) +  // the default lead-in
        cli::MorseSampleCount(tables, "CQ TEST", cli::SetupFor(options, folder.Path()), c.rate);
    // The tolerance in samples is seconds times the rate read back: zero for WAV and FLAC.
    EXPECT_NEAR(static_cast<double>(file->samples.size()), static_cast<double>(expected),
                c.toleranceSeconds * file->sampleRate)
        << c.name;
    // Something audible was sent, not just silence.
    EXPECT_GT(Peak(file->samples, 0, static_cast<std::int64_t>(file->samples.size())), 0.3f) << c.name;
  }
}

// Each case breaks one rule of a base that renders cq to out.wav; every one must exit with
// kExitBadUse, give its reason in one line and write no file at all.
TEST(Render, BadUseExitsTwoAndLeavesNoFile) {
  struct Case {
    const char* name;
    std::function<void(cli::MorseOptions&, const fs::path&)> change;
  };
  const Case cases[] = {
      {"unknown extension", [](cli::MorseOptions& o, const fs::path& d) { o.output = d / "out.txt"; }},
      {"no output", [](cli::MorseOptions& o, const fs::path&) { o.output.clear(); }},
      {"opus at 44100",
       [](cli::MorseOptions& o, const fs::path& d) {
         o.output = d / "out.opus";
         // Opus is refused at 44100 Hz, a rate that other formats in these tests accept.
         o.sampleRate = 44100;
       }},
      {"speed out of range", [](cli::MorseOptions& o, const fs::path&) { o.wpm = 41; }},
      {"Farnsworth faster than the characters",
       [](cli::MorseOptions& o, const fs::path&) {
         o.wpm = 20;
         o.farnsworthWpm = 25;
       }},
      {"Farnsworth at the characters' speed",
       [](cli::MorseOptions& o, const fs::path&) {
         o.wpm = 20;
         // A Farnsworth speed equal to the character speed is refused as well: it must be strictly
         // slower.
         o.farnsworthWpm = 20;
       }},
      {"Farnsworth above the default speed (30)",
       [](cli::MorseOptions& o, const fs::path&) { o.farnsworthWpm = 35; }},
      {"negative lead-in", [](cli::MorseOptions& o, const fs::path&) { o.leadInSeconds = -0.1; }},
      {"lead-in over a minute", [](cli::MorseOptions& o, const fs::path&) { o.leadInSeconds = 61; }},
      {"lead-in not a number", [](cli::MorseOptions& o, const fs::path&) { o.leadInSeconds = std::nan(""); }},
      {"unreadable input",
       [](cli::MorseOptions& o, const fs::path& d) {
         // With the text cleared, the input file is the only source left, and it does not exist.
         o.text.reset();
         o.input = (d / "missing.txt").string();
       }},
      {"two texts", [](cli::MorseOptions& o, const fs::path&) { o.groups = 5; }},
      {"Koch lesson 0",
       [](cli::MorseOptions& o, const fs::path&) {
         o.text.reset();
         // Lessons run from 1 to learning::kLastLesson, so 0 here and kLastLesson + 1 below both
         // fall outside.
         o.kochLesson = 0;
       }},
      {"Koch lesson past the last",
       [](cli::MorseOptions& o, const fs::path&) {
         o.text.reset();
         o.kochLesson = learning::kLastLesson + 1;
       }},
      {"Koch lesson and a text", [](cli::MorseOptions& o, const fs::path&) { o.kochLesson = 3; }},
      {"Koch lesson and a file",
       [](cli::MorseOptions& o, const fs::path& d) {
         o.text.reset();
         // A lesson draws its own text, so a file on top of it is one text too many.
         o.input = (d / "lesson.txt").string();
         o.kochLesson = 3;
       }},
      {"weak and a text", [](cli::MorseOptions& o, const fs::path&) { o.weak = true; }},
      {"weak and standard input",
       [](cli::MorseOptions& o, const fs::path&) {
         o.text.reset();
         // "-" names standard input.
         o.input = "-";
         o.weak = true;
       }},
      {"weak without any practice recorded",
       [](cli::MorseOptions& o, const fs::path&) {
         o.text.reset();
         // A fresh scratch folder has no practice recorded, so --weak has nothing to weigh.
         o.weak = true;
       }},
      {"Koch groups out of range",
       [](cli::MorseOptions& o, const fs::path&) {
         o.text.reset();
         o.kochLesson = 3;
         o.groups = 1000;
       }},
      {"a key for a text", [](cli::MorseOptions& o, const fs::path& d) { o.keyFile = d / "key.txt"; }},
      {"no such family", [](cli::MorseOptions& o, const fs::path&) { o.family.reset(); }},
      {"unwritable folder", [](cli::MorseOptions& o, const fs::path& d) { o.output = d / "no" / "out.wav"; }},
      {"SNR under its range", [](cli::MorseOptions& o, const fs::path&) { o.snrDb = -21; }},
      {"SNR not a number", [](cli::MorseOptions& o, const fs::path&) { o.snrDb = std::nan(""); }},
      {"bandwidth over its range", [](cli::MorseOptions& o, const fs::path&) { o.bandwidthHz = 3001; }},
      {"a band reaching below 0 Hz",
       [](cli::MorseOptions& o, const fs::path&) {
         o.toneHz = 300;
         o.bandwidthHz = 600;
         o.qrmStations = 2;
       }},
      {"QSB too fast", [](cli::MorseOptions& o, const fs::path&) { o.qsbHz = 1.5; }},
      {"flutter too slow", [](cli::MorseOptions& o, const fs::path&) { o.flutterHz = 2; }},
      {"no stations", [](cli::MorseOptions& o, const fs::path&) { o.qrmStations = 0; }},
      {"ten stations", [](cli::MorseOptions& o, const fs::path&) { o.qrmStations = 10; }},
      {"static too rare", [](cli::MorseOptions& o, const fs::path&) { o.qrnPerSecond = 0.05; }},
      {"too long for WAV",
       [](cli::MorseOptions& o, const fs::path&) {
         // 60000 characters at the slowest speed and calibration 300 make more samples than a WAV
         // file can hold.
         o.text = std::string(60000, '0');
         o.wpm = 5;
         o.calibration = 300;
       }},
  };
  for (const Case& c : cases) {
    Folder folder;
    // A valid base; each case changes only what its name says.
    cli::MorseOptions options = TextOptions("cq", folder.Path() / "out.wav");
    c.change(options, folder.Path());
    std::string message;
    EXPECT_EQ(Render(options, folder, &message), cli::kExitBadUse) << c.name;
    // Exactly one line of message, so exactly one newline.
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << c.name << ": " << message;
    // Nothing is written, not even a partial output.
    EXPECT_TRUE(folder.Names().empty()) << c.name;
  }
}

// A drawn class test with a key file: the key is written next to the audio, and no warning is
// given.
TEST(Render, AClassTestWritesItsKeyAndWarnsOfNothing) {
  Folder folder;
  cli::MorseOptions options;
  options.groups = 3;
  options.family = exams::Family::kDigits;
  options.seed = 7;
  options.output = folder.Path() / "class.flac";
  options.keyFile = folder.Path() / "class.key";
  std::string message;
  ASSERT_EQ(Render(options, folder, &message), cli::kExitOk) << message;
  EXPECT_EQ(message, "");
  std::ifstream key(folder.Path() / "class.key", std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(key), std::istreambuf_iterator<char>()};
  // One row of three five-digit groups: the row prefix "1  " is 3 bytes, the three groups with a
  // space after each are 18, less the last space that is 17, and CRLF adds 2, for 22 in all.
  ASSERT_EQ(text.size(), 3 + 3u * 6 - 1 + 2);
  EXPECT_EQ(text.substr(0, 3), "1  ");
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  // Only digits, spaces and line ends, since the family is digits.
  EXPECT_EQ(text.find_first_not_of("0123456789 \r\n"), std::string::npos);
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"class.flac", "class.key"}));
}

// Reads the whole file as bytes, in binary mode so CRLF is kept; a file that cannot be opened
// gives an empty string.
std::string ReadAll(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The key lists the groups drawn, as for a class test; the seed in the tags
// draws them again.
TEST(Render, AKochLessonIsKeyedAndTaggedLikeAClassTest) {
  Folder folder;
  cli::MorseOptions options;
  options.kochLesson = learning::kLastLesson;
  options.seed = 31;
  options.groups = 12;
  options.output = folder.Path() / "lesson.flac";
  options.keyFile = folder.Path() / "lesson.key";
  std::string message;
  ASSERT_EQ(Render(options, folder, &message), cli::kExitOk) << message;
  EXPECT_EQ(message, "");
  // Drawing again with the same lesson, group count and seed gives the same text, so the key can
  // be compared byte for byte.
  const std::string drawn = cli::KochText(learning::kLastLesson, 12, 31);
  EXPECT_EQ(ReadAll(options.keyFile), cli::KeyFileText(drawn));
  const auto file = platform::ReadAudioFile(options.output);
  ASSERT_TRUE(file);
  // The title numbers the lesson from options.kochLesson, which is 46 for learning::kLastLesson.
  EXPECT_EQ(file->tags.title, "Koch lesson 46: 12 groups");
  // With no settings file and no speed or tone given, the comment shows the defaults plus the seed
  // that drew the groups.
  EXPECT_EQ(file->tags.comment, "30 wpm, 550 Hz, seed 31");
  // The whole draw is sent, prosigns as their own elements.
  const core::Tables tables = core::FilledTables();
  const cli::MorseSetup setup = cli::SetupFor(options, folder.Path());
  // No sampleRate was set, so the render ran at 48000.
  EXPECT_EQ(
      static_cast<std::int64_t>(file->samples.size()),
      cli::LeadInSamples(options.leadInSeconds, 48000) + cli::MorseSampleCount(tables, drawn, setup, 48000));
}

// Without any practice, --weak is refused with a single line; once a lesson is given, it draws
// from that lesson instead.
TEST(Render, WeakWithoutPracticeSaysSoUnlessALessonIsGiven) {
  Folder folder;
  cli::MorseOptions options;
  options.weak = true;
  options.seed = 5;
  options.output = folder.Path() / "weak.wav";
  options.keyFile = folder.Path() / "weak.key";
  std::string message;
  EXPECT_EQ(Render(options, folder, &message), cli::kExitBadUse);
  EXPECT_EQ(message,
            "morse-trainer render: no practice recorded in this folder yet: --weak has nothing to weigh\n");
  EXPECT_TRUE(folder.Names().empty());

  // The same options, now with lesson 3; this run writes message afresh.
  options.kochLesson = 3;
  ASSERT_EQ(Render(options, folder, &message), cli::kExitOk) << message;
  const std::string key = ReadAll(options.keyFile);
  // An empty practice record, lesson 3, the default group count and seed 5 give the same draw.
  EXPECT_EQ(key, cli::KeyFileText(cli::WeakText({}, 3, cli::kDrawnGroupsByDefault, 5)));
  EXPECT_EQ(key.substr(key.size() - 2), "\r\n");
  // The default 20 groups are keyed as two rows of ten, each ending in CRLF.
  EXPECT_EQ(std::count(key.begin(), key.end(), '\n'), 2) << "20 groups: two rows of ten";
  // With two rows numbered 1 and 2, nothing apart from spacing is drawn but K, M, R and S.
  EXPECT_EQ(key.find_first_not_of("KMRS 12\r\n"), std::string::npos) << key;
}

TEST(Render, CharactersWithoutMorseAreLeftOutWithOneWarning) {
  Folder folder;
  std::string message;
  // Each character without Morse is named once, in order of first appearance, however often it
  // occurs: # is typed twice but listed once.
  ASSERT_EQ(Render(TextOptions("a#b#c~", folder.Path() / "o.wav"), folder, &message), cli::kExitOk);
  EXPECT_EQ(message, "morse-trainer render: left out, no Morse for: # and ~\n");
  // Named as typed, not as the block that stood in for them.
  ASSERT_EQ(Render(TextOptions("5 \xE2\x82\xAC or 6 \xD0\x96 \xE2\x82\xAC", folder.Path() / "o.wav"), folder,
                   &message),
            cli::kExitOk);
  // Multi-byte UTF-8 characters are named by their own bytes, and the one typed twice is still
  // listed only once.
  EXPECT_EQ(message, "morse-trainer render: left out, no Morse for: \xE2\x82\xAC and \xD0\x96\n");
}

// A speed stored in MORSE.DTA is the one the Farnsworth speed must stay
// below, for send as for render.
TEST(Render, TheFarnsworthSpeedStaysBelowTheStoredSpeed) {
  Folder folder;
  {
    std::ofstream dta(folder.Path() / "MORSE.DTA", std::ios::binary);
    dta << " 12  700  0 COL\r\n 180  21.79577 OFF\r\n";
  }
  cli::MorseOptions options = TextOptions("cq", folder.Path() / "out.wav");
  // The file sets 12 wpm, so 15 is not below it, even though it is below the default of 30.
  options.farnsworthWpm = 15;
  std::string message;
  EXPECT_EQ(Render(options, folder, &message), cli::kExitBadUse);
  EXPECT_EQ(message,
            "morse-trainer render: the Farnsworth speed (15) must be below the character speed (12 wpm)\n");
  // send runs against a fake clock and a recording sound, so nothing is played and its events can
  // be inspected.
  testing_support::FakeClock clock;
  testing_support::RecordingSound sound(clock);
  std::ostringstream err;
  EXPECT_EQ(cli::RunSend(options, folder.Path(), sound, err, {}), cli::kExitBadUse);
  EXPECT_EQ(err.str(),
            "morse-trainer send: the Farnsworth speed (15) must be below the character speed (12 wpm)\n");
  // It was refused before anything was sounded.
  EXPECT_TRUE(sound.events.empty());
  // 11 is below the stored 12, so the render goes through.
  options.farnsworthWpm = 11;
  EXPECT_EQ(Render(options, folder, &message), cli::kExitOk) << message;
}

// --lead-in 0 writes what the trainer wrote before the lead-in existed: the
// reference file was rendered then, with these options.
TEST(Render, NoLeadInGivesTheFileAsBefore) {
  Folder folder;
  cli::MorseOptions options = TextOptions("e [ar]", folder.Path() / "now.wav");
  options.wpm = 40;
  options.toneHz = 700;
  options.sampleRate = 8000;
  options.leadInSeconds = 0;
  ASSERT_EQ(Render(options, folder), cli::kExitOk);
  const auto bytes = [](const fs::path& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  };
  const std::string reference = bytes(fs::path(CLI_TEST_DATA_DIR) / "lead-in-0.wav");
  // An empty reference would make the comparison below meaningless.
  ASSERT_FALSE(reference.empty());
  EXPECT_TRUE(bytes(folder.Path() / "now.wav") == reference) << "not byte for byte the file of before";

  // The default: the same samples after half a second of silence.
  options.leadInSeconds = cli::MorseOptions{}.leadInSeconds;
  ASSERT_EQ(Render(options, folder), cli::kExitOk);
  const auto before = platform::ReadAudioFile(fs::path(CLI_TEST_DATA_DIR) / "lead-in-0.wav");
  const auto now = platform::ReadAudioFile(folder.Path() / "now.wav");
  ASSERT_TRUE(before && now);
  std::vector<float> expected(4000, 0.0f);
  expected.insert(expected.end(), before->samples.begin(), before->samples.end());
  // Samples are compared rather than bytes, since the header records a longer length.
  EXPECT_EQ(now->samples, expected);
}

// Reads the file the same way as ReadAll, returning its bytes or an empty string.
std::string FileBytes(const fs::path& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Without a condition nothing changes: not the bytes of the file the trainer
// wrote before conditions existed, with --seed or without.
TEST(Render, WithoutConditionsTheSeedChangesNothing) {
  Folder folder;
  cli::MorseOptions options = TextOptions("e [ar]", folder.Path() / "plain.wav");
  options.wpm = 40;
  options.toneHz = 700;
  options.sampleRate = 8000;
  options.leadInSeconds = 0;
  options.bandwidthHz = 300;  // the band alone is no condition
  std::string message;
  ASSERT_EQ(Render(options, folder, &message), cli::kExitOk);
  EXPECT_EQ(message, "") << "nothing to tell";
  // A seed with no condition set must not change a single byte.
  options.seed = 12345;
  options.output = folder.Path() / "seeded.wav";
  ASSERT_EQ(Render(options, folder), cli::kExitOk);
  const std::string reference = FileBytes(fs::path(CLI_TEST_DATA_DIR) / "lead-in-0.wav");
  ASSERT_FALSE(reference.empty());
  // Both files match the same reference as the --lead-in 0 render.
  EXPECT_TRUE(FileBytes(folder.Path() / "plain.wav") == reference);
  EXPECT_TRUE(FileBytes(folder.Path() / "seeded.wav") == reference);
}

// A class hears the same band from the same seed, to the byte, and another
// seed another band; the noise is there from the first sample of the
// lead-in, and the file is as long as without it.
TEST(Render, ConditionsAreTheSameFromTheSameSeed) {
  Folder folder;
  // Renders the same text under every condition with the given seed and returns the file's bytes;
  // a seed that was given must not be echoed in the message.
  const auto render = [&](std::uint64_t seed, const std::string& name) {
    cli::MorseOptions options = TextOptions("cq de g4abc", folder.Path() / name);
    options.sampleRate = 8000;
    options.snrDb = 6;
    options.qsbHz = 0.5;
    options.flutterHz = 8;
    options.qrmStations = 2;
    options.qrnPerSecond = 1;
    options.seed = seed;
    std::string message;
    EXPECT_EQ(Render(options, folder, &message), cli::kExitOk) << message;
    EXPECT_EQ(message, "") << "a seed given is not told back";
    return FileBytes(folder.Path() / name);
  };
  const std::string first = render(7, "a.wav");
  EXPECT_TRUE(render(7, "b.wav") == first);
  // Another seed draws another band.
  EXPECT_FALSE(render(8, "c.wav") == first);

  const auto file = platform::ReadAudioFile(folder.Path() / "a.wav");
  ASSERT_TRUE(file);
  const core::Tables tables = core::FilledTables();
  cli::MorseOptions plain = TextOptions("cq de g4abc", folder.Path() / "x.wav");
  EXPECT_EQ(static_cast<std::int64_t>(file->samples.size()),
            4000 + cli::MorseSampleCount(tables, "CQ DE G4ABC", cli::SetupFor(plain, folder.Path()), 8000));
  // The first 200 samples, 25 ms of lead-in, already carry noise.
  EXPECT_GT(Peak(file->samples, 0, 200), 0.01f) << "noise from the start of the lead-in";
}

// Conditions that bury the Morse are allowed, and said to be; a seed drawn
// is named, so the band can be heard again.
TEST(Render, ABuriedSignalIsRenderedWithAWarning) {
  Folder folder;
  cli::MorseOptions options = TextOptions("e", folder.Path() / "e.wav");
  // No seed is given, so one is drawn and two lines are expected: the warning that the Morse is
  // buried and the seed that was drawn.
  options.snrDb = -20;
  std::string message;
  ASSERT_EQ(Render(options, folder, &message), cli::kExitOk);
  EXPECT_NE(message.find("render: at -20 dB in 500 Hz the Morse is buried in the noise"), std::string::npos)
      << message;
  EXPECT_NE(message.find("render: seed "), std::string::npos) << message;
  EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 2) << message;
  // At 0 dB, with a seed given, there is nothing to say.
  options.snrDb = 0;
  options.seed = 1;
  ASSERT_EQ(Render(options, folder, &message), cli::kExitOk);
  EXPECT_EQ(message, "");
}

// Players and tape lists show the title and comment; every format but WAV
// carries them (a WAV file stays as it was, byte for byte).
TEST(Render, FilesAreTaggedWithWhatWasSentAndHow) {
  struct Case {
    const char* output;
    bool tagged;
  };
  // Every format but WAV carries the title and comment; a WAV reads back with empty tags.
  const Case cases[] = {
      {"t.flac", true}, {"t.ogg", true}, {"t.opus", true}, {"t.mp3", true}, {"t.wav", false}};
  for (const Case& c : cases) {
    Folder folder;
    cli::MorseOptions options;
    options.groups = 2;
    options.family = exams::Family::kLetters;
    options.seed = 99;
    options.wpm = 18;
    options.farnsworthWpm = 10;
    options.toneHz = 650;
    options.output = folder.Path() / c.output;
    std::string message;
    ASSERT_EQ(Render(options, folder, &message), cli::kExitOk) << c.output << ": " << message;
    const auto file = platform::ReadAudioFile(options.output);
    ASSERT_TRUE(file) << c.output;
    EXPECT_EQ(file->tags.title, c.tagged ? "Class test: 2 groups of letters" : "") << c.output;
    // When a Farnsworth speed is set, the comment names it after the character speed.
    EXPECT_EQ(file->tags.comment, c.tagged ? "18 wpm, Farnsworth 10 wpm, 650 Hz, seed 99" : "") << c.output;
  }
}

TEST(Render, TheTagsNameTheTextOrTheTest) {
  struct Case {
    const char* name;
    std::function<void(cli::MorseOptions&)> set;
    std::string title;
    std::string comment;
  };
  // Only drawn texts and conditioned bands carry the seed. A file is named without its folder. A
  // text longer than 59 characters is cut before the multi-byte character rather than inside it,
  // and ended with a marker. An unset bandwidth shows as 500 Hz.
  const Case cases[] = {
      {"a text given", [](cli::MorseOptions& o) { o.text = "cq de g4abc"; }, "cq de g4abc", "30 wpm, 550 Hz"},
      {"a long text, cut before a character",
       [&](cli::MorseOptions& o) { o.text = std::string(59, 'e') + "\xC3\xA9 more"; },
       std::string(59, 'e') + "\xE2\x80\xA6", "30 wpm, 550 Hz"},
      {"a file: its name", [](cli::MorseOptions& o) { o.input = "/home/x/lesson 3.mor"; }, "lesson 3.mor",
       "30 wpm, 550 Hz"},
      {"standard input", [](cli::MorseOptions& o) { o.input = "-"; }, "standard input", "30 wpm, 550 Hz"},
      {"a class test: the seed drawn",
       [](cli::MorseOptions& o) {
         o.groups = 50;
         o.wpm = 12;
       },
       "Class test: 50 groups of all symbols and prosigns", "12 wpm, 550 Hz, seed 4242"},
      {"a Koch lesson, 20 groups unless told", [](cli::MorseOptions& o) { o.kochLesson = 7; },
       "Koch lesson 7: 20 groups", "30 wpm, 550 Hz, seed 4242"},
      {"weak characters",
       [](cli::MorseOptions& o) {
         o.weak = true;
         o.groups = 30;
       },
       "Weak characters: 30 groups", "30 wpm, 550 Hz, seed 4242"},
      {"weak characters and a lesson",
       [](cli::MorseOptions& o) {
         o.weak = true;
         o.kochLesson = 2;
       },
       "Weak characters and Koch lesson 2: 20 groups", "30 wpm, 550 Hz, seed 4242"},
      {"a text on a bad band: the conditions and their seed",
       [](cli::MorseOptions& o) {
         o.text = "cq";
         o.snrDb = -3.5;
         o.qsbHz = 0.25;
         o.flutterHz = 10;
         o.qrmStations = 3;
         o.qrnPerSecond = 2;
       },
       "cq", "30 wpm, 550 Hz, SNR -3.5 dB in 500 Hz, QSB 0.25 Hz, flutter 10 Hz, QRM 3, QRN 2/s, seed 4242"},
      {"the band's width with the noise",
       [](cli::MorseOptions& o) {
         o.text = "cq";
         o.snrDb = 10;
         o.bandwidthHz = 250;
       },
       "cq", "30 wpm, 550 Hz, SNR 10 dB in 250 Hz, seed 4242"},
  };
  for (const Case& c : cases) {
    cli::MorseOptions options;
    c.set(options);
    // A folder that does not exist holds no MORSE.DTA, so the setup has the defaults of 30 wpm and
    // 550 Hz.
    const cli::MorseSetup setup = cli::SetupFor(options, fs::temp_directory_path() / "no-such-folder");
    cli::JobText job;
    // The seed a job records; the expectations show it in the comment only for drawn texts and for
    // texts sent with conditions.
    job.seed = 4242;
    const cli::JobTags tags = cli::TagsFor(options, setup, job);
    EXPECT_EQ(tags.title, c.title) << c.name;
    EXPECT_EQ(tags.comment, c.comment) << c.name;
  }
}

}  // namespace
