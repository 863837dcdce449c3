#include "cli/render.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "audio_files/audio_file.h"
#include "platform/audio_timeline.h"
#include "platform/sound.h"

namespace {

namespace fs = std::filesystem;

class Folder {
 public:
  Folder()
      : path_(fs::temp_directory_path() /
              ("render-test-" + std::to_string(::getpid()) + "-" + std::to_string(nextNumber++))) {
    fs::create_directories(path_);
  }
  ~Folder() { fs::remove_all(path_); }
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  const fs::path& Path() const { return path_; }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(path_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

 private:
  static inline int nextNumber = 0;
  fs::path path_;
};

int Render(const cli::MorseOptions& options, const Folder& folder, std::string* message = nullptr) {
  std::ostringstream err;
  const int status = cli::RunRender(options, folder.Path(), err);
  if (message != nullptr) *message = err.str();
  return status;
}

cli::MorseOptions TextOptions(const std::string& text, const fs::path& output) {
  cli::MorseOptions options;
  options.text = text;
  options.output = output;
  return options;
}

// Where every tone of the text must lie, from the exact sums of the element
// lengths in long double: [start, end) in samples, rounded only at the edge.
struct Interval {
  std::int64_t start;
  std::int64_t end;
};
std::vector<Interval> ExactTones(const std::string& symbols, const morse::PassTiming& timing, int rate) {
  const core::Tables tables = core::FilledTables();
  std::vector<Interval> tones;
  long double ticks = 0;
  const long double samplesPerTick = rate / static_cast<long double>(platform::kTicksPerSecond);
  for (const char c : symbols) {
    for (const morse::Element& e : morse::CharacterElements(tables, c, timing)) {
      const std::int64_t start = std::llround(ticks * samplesPerTick);
      ticks += e.ticks.Count();
      if (e.IsTone()) tones.push_back({start, std::llround(ticks * samplesPerTick)});
    }
  }
  return tones;
}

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
  ASSERT_FALSE(tones.empty());
  std::int64_t silentFrom = 0;
  for (const Interval& tone : tones) {
    EXPECT_EQ(Peak(samples, silentFrom, tone.start), 0.0f) << what << ": sound before " << tone.start;
    const std::int64_t edge = platform::SampleTimeline::EdgeSamples(tone.end - tone.start, rate);
    EXPECT_LT(Peak(samples, tone.start, tone.start + 1), 0.01f) << what;
    EXPECT_GT(Peak(samples, tone.start + edge, tone.start + edge + rate / 250), 0.45f)
        << what << " at " << tone.start;
    EXPECT_GT(Peak(samples, tone.end - edge - rate / 250, tone.end - edge), 0.45f)
        << what << " at " << tone.end;
    silentFrom = tone.end;
  }
  EXPECT_EQ(Peak(samples, silentFrom, static_cast<std::int64_t>(samples.size())), 0.0f) << what;
}

TEST(Render, AWavHoldsTheExactTimelinePlainAndFarnsworth) {
  struct Case {
    const char* name;
    int wpm;
    int calibration;
    std::optional<int> farnsworth;
    int rate;
  };
  const Case cases[] = {
      {"40 wpm", 40, 180, std::nullopt, 48000},
      {"13 wpm, calibration 142", 13, 142, std::nullopt, 44100},
      {"20 wpm at 8 wpm spacing", 20, 180, 8, 48000},
      {"5 wpm, calibration 300", 5, 300, std::nullopt, 8000},
  };
  for (const Case& c : cases) {
    Folder folder;
    cli::MorseOptions options = TextOptions("PARIS cq 5nn [ar]", folder.Path() / "out.wav");
    options.wpm = c.wpm;
    options.calibration = c.calibration;
    options.farnsworthWpm = c.farnsworth;
    options.sampleRate = c.rate;
    ASSERT_EQ(Render(options, folder), cli::kExitOk) << c.name;
    const auto file = platform::ReadAudioFile(folder.Path() / "out.wav");
    ASSERT_TRUE(file) << c.name;
    EXPECT_EQ(file->sampleRate, c.rate);
    EXPECT_EQ(file->channels, 1);

    const core::Tables tables = core::FilledTables();
    const cli::MorseSetup setup = cli::SetupFor(options, folder.Path());
    const std::string symbols = "PARIS CQ 5NN +";
    EXPECT_EQ(static_cast<std::int64_t>(file->samples.size()),
              cli::MorseSampleCount(tables, symbols, setup, c.rate))
        << c.name << ": the whole timeline, trailing silences included";
    ExpectEdgesOnTheTimeline(file->samples, ExactTones(symbols, setup.timing, c.rate), c.rate, c.name);
    EXPECT_EQ(folder.Names(), std::vector<std::string>{"out.wav"}) << c.name;
  }
}

TEST(Render, TheTrainersTimingAndSettingsFile) {
  Folder folder;
  cli::MorseOptions options = TextOptions("E", folder.Path() / "e.wav");
  // No settings file: the trainer's defaults, 30 wpm at calibration 180.
  EXPECT_DOUBLE_EQ(cli::SetupFor(options, folder.Path()).timing.dit.Count(), (3095.0f / 180.0f) / 30.0f);
  EXPECT_EQ(cli::SetupFor(options, folder.Path()).toneHz, 550);
  {
    std::ofstream dta(folder.Path() / "MORSE.DTA", std::ios::binary);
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
  EXPECT_EQ(setup.timing.gapUnit.Count(), 0);
}

TEST(Render, EveryFormatIsWrittenAndReadsBackAtItsLength) {
  struct Case {
    const char* name;
    int rate;
    double toleranceSeconds;
  };
  const Case cases[] = {
      {"x.wav", 48000, 0},     {"x.flac", 48000, 0},   {"x.ogg", 48000, 0.05},
      {"x.opus", 48000, 0.05}, {"x.mp3", 48000, 0.05}, {"X.WAV", 22050, 0},
  };
  for (const Case& c : cases) {
    const auto format = platform::AudioFormatFor(c.name);
    ASSERT_TRUE(format) << c.name;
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
    const std::int64_t expected =
        cli::MorseSampleCount(tables, "CQ TEST", cli::SetupFor(options, folder.Path()), c.rate);
    EXPECT_NEAR(static_cast<double>(file->samples.size()), static_cast<double>(expected),
                c.toleranceSeconds * file->sampleRate)
        << c.name;
    EXPECT_GT(Peak(file->samples, 0, static_cast<std::int64_t>(file->samples.size())), 0.3f) << c.name;
  }
}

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
         o.sampleRate = 44100;
       }},
      {"speed out of range", [](cli::MorseOptions& o, const fs::path&) { o.wpm = 41; }},
      {"unreadable input",
       [](cli::MorseOptions& o, const fs::path& d) {
         o.text.reset();
         o.input = (d / "missing.txt").string();
       }},
      {"two texts", [](cli::MorseOptions& o, const fs::path&) { o.groups = 5; }},
      {"no such family", [](cli::MorseOptions& o, const fs::path&) { o.family.reset(); }},
      {"unwritable folder", [](cli::MorseOptions& o, const fs::path& d) { o.output = d / "no" / "out.wav"; }},
      {"too long for WAV",
       [](cli::MorseOptions& o, const fs::path&) {
         o.text = std::string(60000, '0');
         o.wpm = 5;
         o.calibration = 300;
       }},
  };
  for (const Case& c : cases) {
    Folder folder;
    cli::MorseOptions options = TextOptions("cq", folder.Path() / "out.wav");
    c.change(options, folder.Path());
    std::string message;
    EXPECT_EQ(Render(options, folder, &message), cli::kExitBadUse) << c.name;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << c.name << ": " << message;
    EXPECT_TRUE(folder.Names().empty()) << c.name;
  }
}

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
  ASSERT_EQ(text.size(), 3u * 6 - 1 + 2);
  EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
  EXPECT_EQ(text.find_first_not_of("0123456789 \r\n"), std::string::npos);
  EXPECT_EQ(folder.Names(), (std::vector<std::string>{"class.flac", "class.key"}));
}

TEST(Render, CharactersWithoutMorseAreLeftOutWithOneWarning) {
  Folder folder;
  std::string message;
  ASSERT_EQ(Render(TextOptions("a#b#c~", folder.Path() / "o.wav"), folder, &message), cli::kExitOk);
  EXPECT_EQ(message, "morse-trainer render: left out, no Morse for: # and ~\n");
}

}  // namespace
