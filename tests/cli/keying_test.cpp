// The keying options of render and send (--rise, --jitter, --weight,
// --paris) and the traffic they send (--calls, --qso, --contest), measured
// in what is rendered and played.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "audio_files/audio_file.h"
#include "cli/render.h"
#include "cli/send.h"
#include "cli/sending_text.h"
#include "platform/audio_timeline.h"
#include "support/fakes.h"
#include "support/render_run.h"
#include "support/scratch_folder.h"

namespace {

namespace fs = std::filesystem;
using Folder = support::ScratchFolder;

using support::Render;
using support::TextOptions;

std::string Bytes(const fs::path& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<float> Samples(const fs::path& name) {
  const auto file = platform::ReadAudioFile(name);
  return file ? file->samples : std::vector<float>{};
}

// The tones of a rendered file as [start, end) runs of sound above a
// threshold, a silence being at least `quiet` samples under it. Every tone
// starts at the same phase and rises the same way, so the distance between
// two starts is exact to the sample.
struct Sounding {
  std::int64_t start;
  std::int64_t end;
};
std::vector<Sounding> Tones(const std::vector<float>& samples, std::int64_t quiet) {
  constexpr float kThreshold = 0.01f;
  std::vector<Sounding> tones;
  std::int64_t lastLoud = -quiet - 1;
  for (std::int64_t n = 0; n < static_cast<std::int64_t>(samples.size()); ++n) {
    if (std::fabs(samples[static_cast<std::size_t>(n)]) < kThreshold) continue;
    if (n - lastLoud > quiet) tones.push_back({n, n + 1});
    tones.back().end = n + 1;
    lastLoud = n;
  }
  return tones;
}

// Without any keying option the samples are today's, byte for byte,
// whatever seed is given: the reference was rendered before these options
// existed, with these settings.
TEST(Keying, NotAskedForTheFileIsAsBefore) {
  struct Case {
    const char* name;
    std::function<void(cli::MorseOptions&)> set;
  };
  const Case cases[] = {
      {"no option", [](cli::MorseOptions&) {}},
      {"a seed", [](cli::MorseOptions& o) { o.seed = 7; }},
      {"no jitter and the standard weight",
       [](cli::MorseOptions& o) {
         o.jitter = 0;
         o.weight = 3;
         o.seed = 7;
       }},
  };
  const std::string reference = Bytes(fs::path(CLI_TEST_DATA_DIR) / "plain-keying.wav");
  ASSERT_FALSE(reference.empty());
  for (const Case& c : cases) {
    Folder folder;
    cli::MorseOptions options = TextOptions("cq [bt] 5nn", folder.Path() / "now.wav");
    options.wpm = 30;
    options.toneHz = 650;
    options.sampleRate = 8000;
    options.leadInSeconds = 0.1;
    c.set(options);
    ASSERT_EQ(Render(options, folder), cli::kExitOk) << c.name;
    EXPECT_TRUE(Bytes(folder.Path() / "now.wav") == reference) << c.name << ": not the file of before";
  }
}

// PARIS at 20 wpm: a unit of 60 ms (2880 samples at 48 kHz), measured
// between the starts of tones; 7 units between words where the trainer's own
// timing has 9.
TEST(Keying, ParisTimesByTheStandard) {
  Folder folder;
  cli::MorseOptions options = TextOptions("pe e", folder.Path() / "paris.wav");
  options.wpm = 20;
  options.paris = true;
  options.leadInSeconds = 0;
  ASSERT_EQ(Render(options, folder), cli::kExitOk);
  EXPECT_DOUBLE_EQ(
      cli::SetupFor(options, folder.Path()).timing.dit.Count() / platform::kTicksPerSecond * 1000, 60.0);
  const std::vector<Sounding> tones = Tones(Samples(options.output), 200);
  ASSERT_EQ(tones.size(), 6u);  // .--. . .
  const double unitMs = static_cast<double>(tones[1].start - tones[0].start) / 2 / 48;
  EXPECT_NEAR(unitMs, 60.000, 0.0005);
  // P's dah and gap: 4 units; its last dit, its gap and the character gap
  // to E: 1 + 3; E, then a word gap of 7.
  EXPECT_EQ(tones[2].start - tones[1].start, 4 * 2880);
  EXPECT_EQ(tones[4].start - tones[3].start, 4 * 2880);
  EXPECT_EQ(tones[5].start - tones[4].start, 8 * 2880);

  // The trainer's timing at the same speed: 9 units between words.
  options.paris = false;
  const cli::MorseSetup trainer = cli::SetupFor(options, folder.Path());
  ASSERT_EQ(Render(options, folder), cli::kExitOk);
  const std::vector<Sounding> own = Tones(Samples(options.output), 200);
  ASSERT_EQ(own.size(), 6u);
  const double trainerUnit = trainer.timing.dit.Count() / platform::kTicksPerSecond * 48000;
  EXPECT_NEAR(static_cast<double>(own[5].start - own[4].start), 10 * trainerUnit, 1);
}

// The 10-90 % rise and fall of a long tone in a rendered file: the samples
// divided by the carrier give the envelope wherever the carrier is not near
// nought.
TEST(Keying, TheRiseIsMeasuredInTheFile) {
  for (const double riseMs : {1.0, 5.0, 10.0}) {
    Folder folder;
    cli::MorseOptions options = TextOptions("t", folder.Path() / "rise.wav");
    options.wpm = 10;
    options.toneHz = 700;
    options.riseMs = riseMs;
    options.leadInSeconds = 0.1;
    ASSERT_EQ(Render(options, folder), cli::kExitOk) << riseMs;
    const std::vector<float> samples = Samples(options.output);
    const std::int64_t start = 4800;  // the lead-in, to the sample
    const std::int64_t end = Tones(samples, 200).at(0).end;
    std::vector<std::pair<double, double>> envelope;  // (ms, gain)
    for (std::int64_t n = start; n < end + 10; ++n) {
      const double carrier = std::sin(2 * std::numbers::pi * 700 * static_cast<double>(n - start) / 48000);
      if (std::fabs(carrier) < 0.5) continue;
      envelope.emplace_back(static_cast<double>(n - start) / 48.0,
                            samples[static_cast<std::size_t>(n)] / (platform::kMorseAmplitude * carrier));
    }
    const auto crossing = [&](double level, bool rising) {
      for (std::size_t i = 1; i < envelope.size(); ++i) {
        const auto [t0, g0] = rising ? envelope[i - 1] : envelope[envelope.size() - i];
        const auto [t1, g1] = rising ? envelope[i] : envelope[envelope.size() - i - 1];
        if (g0 < level && g1 >= level) return t0 + (level - g0) / (g1 - g0) * (t1 - t0);
      }
      return -1.0;
    };
    EXPECT_NEAR(crossing(0.9, true) - crossing(0.1, true), riseMs, 0.2) << riseMs << " ms rise";
    EXPECT_NEAR(crossing(0.1, false) - crossing(0.9, false), riseMs, 0.2) << riseMs << " ms fall";
  }

  // Too long for the dits: rendered all the same, and said.
  Folder folder;
  cli::MorseOptions fast = TextOptions("e", folder.Path() / "fast.wav");
  fast.wpm = 40;
  fast.riseMs = 10;
  std::string message;
  ASSERT_EQ(Render(fast, folder, &message), cli::kExitOk);
  EXPECT_EQ(message,
            "morse-trainer render: the dits at 40 wpm are too short for a 10 ms rise: their edges "
            "take half a dit each\n");
  fast.riseMs = 5;
  ASSERT_EQ(Render(fast, folder, &message), cli::kExitOk);
  EXPECT_EQ(message, "");
}

// Tones and silences measured in a rendered file differ from the book by
// the jitter asked for (their sd, within 10 %), and the same seed gives the
// same file where another seed gives another.
TEST(Keying, TheJitterIsMeasuredInTheFileAndFollowsTheSeed) {
  const std::string text = [] {
    std::string t;
    for (int i = 0; i < 6; ++i) t += "cq de dl1abc 5nn tu paris ";
    return t;
  }();
  const core::Tables tables = core::FilledTables();
  for (const double jitter : {0.1, 0.3}) {
    Folder folder;
    cli::MorseOptions options = TextOptions(text, folder.Path() / "hand.wav");
    options.wpm = 20;
    options.paris = true;
    options.jitter = jitter;
    options.seed = 11;
    options.sampleRate = 8000;
    options.leadInSeconds = 0;
    ASSERT_EQ(Render(options, folder), cli::kExitOk);
    const std::vector<Sounding> tones = Tones(Samples(options.output), 6);

    // The book's tones and silences, in samples.
    const cli::MorseSetup setup = cli::SetupFor(options, folder.Path());
    std::vector<double> bookTones;
    std::vector<double> bookSilences;
    bool silent = false;
    for (const morse::Element& e : morse::TextElements(tables, text, setup.timing)) {
      const double samples = e.ticks.Count() / platform::kTicksPerSecond * 8000;
      if (e.IsTone()) bookTones.push_back(samples);
      if (!e.IsTone() && !silent) bookSilences.push_back(0);
      if (!e.IsTone()) bookSilences.back() += samples;
      silent = !e.IsTone();
    }
    ASSERT_EQ(tones.size(), bookTones.size()) << jitter;
    // The changes, each kind about its own mean: the threshold shortens
    // every tone and lengthens every silence by about the same.
    const auto spread = [](const std::vector<double>& changes) {
      double mean = 0;
      for (const double c : changes) mean += c;
      mean /= static_cast<double>(changes.size());
      double squares = 0;
      for (const double c : changes) squares += (c - mean) * (c - mean);
      return squares;
    };
    std::vector<double> toneChanges;
    std::vector<double> silenceChanges;
    for (std::size_t i = 0; i < tones.size(); ++i) {
      toneChanges.push_back(static_cast<double>(tones[i].end - tones[i].start) - bookTones[i]);
      if (i + 1 < tones.size()) {
        silenceChanges.push_back(static_cast<double>(tones[i + 1].start - tones[i].end) - bookSilences[i]);
      }
    }
    const double sd = std::sqrt((spread(toneChanges) + spread(silenceChanges)) /
                                static_cast<double>(toneChanges.size() + silenceChanges.size() - 2));
    const double ditSamples = 60 * 8;
    EXPECT_NEAR(sd / ditSamples, jitter, 0.1 * jitter) << "over " << tones.size() << " tones";

    const std::string first = Bytes(options.output);
    ASSERT_EQ(Render(options, folder), cli::kExitOk);
    EXPECT_TRUE(Bytes(options.output) == first) << jitter << ": the same seed keys the same";
    options.seed = 12;
    ASSERT_EQ(Render(options, folder), cli::kExitOk);
    EXPECT_FALSE(Bytes(options.output) == first) << jitter << ": another seed keys another";
  }
}

// The weight is the dah's length in dits, as heard.
TEST(Keying, TheWeightLengthensTheDahs) {
  for (const double weight : {2.0, 4.5}) {
    Folder folder;
    cli::MorseOptions options = TextOptions("ta", folder.Path() / "weight.wav");
    options.wpm = 20;
    options.paris = true;
    options.weight = weight;
    options.leadInSeconds = 0;
    ASSERT_EQ(Render(options, folder), cli::kExitOk);
    const std::vector<Sounding> tones = Tones(Samples(options.output), 200);
    ASSERT_EQ(tones.size(), 3u);
    // T's dah and the character gap, then A's dit and its gap: the starts.
    EXPECT_EQ(tones[1].start - tones[0].start, std::llround((weight + 3) * 2880)) << weight;
    EXPECT_EQ(tones[2].start - tones[1].start, 2 * 2880) << weight;
  }
}

// Each kind of traffic is sent with its key: the key read back as a text is
// what was sent, the seed gives the same again, and the tags name it.
TEST(Keying, TrafficIsSentWithItsKey) {
  struct Case {
    learning::TrafficKind kind;
    int count;
    const char* title;
    std::size_t keyLines;
  };
  const Case cases[] = {
      {learning::TrafficKind::kCalls, 14, "Callsigns: 14", 2},
      {learning::TrafficKind::kQso, 1, "QSOs: 1", 6},
      {learning::TrafficKind::kContest, 9, "Contest exchanges: 9", 9},
  };
  const core::Tables tables = core::FilledTables();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Folder folder;
    cli::MorseOptions options;
    options.traffic = c.kind;
    options.trafficCount = c.count;
    options.seed = 4;
    options.wpm = 40;
    options.jitter = 0.05;
    options.output = folder.Path() / "traffic.flac";
    options.keyFile = folder.Path() / "key.txt";
    std::string message;
    ASSERT_EQ(Render(options, folder, &message), cli::kExitOk);
    EXPECT_EQ(message, "") << "nothing left out";
    const std::string key = Bytes(options.keyFile);
    EXPECT_EQ(static_cast<std::size_t>(std::count(key.begin(), key.end(), '\n')), c.keyLines);

    std::string error;
    std::vector<std::string> notices;
    const std::optional<cli::JobText> job = cli::ReadJobText(options, tables, folder.Path(), error, notices);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->key, key);
    // The key's lines without their numbers are the text sent.
    std::string read;
    std::istringstream lines(key);
    for (std::string line; std::getline(lines, line);) {
      line = line.substr(line.find("  ") + 2);
      read += line.substr(0, line.size() - 1) + ' ';
    }
    EXPECT_EQ(cli::PrepareSendingText(tables, read).symbols, job->symbols);

    const auto file = platform::ReadAudioFile(options.output);
    ASSERT_TRUE(file);
    EXPECT_EQ(file->tags.title, c.title);
    EXPECT_EQ(file->tags.comment, "40 wpm, 550 Hz, jitter 0.05, seed 4");
    options.seed = 5;
    const std::optional<cli::JobText> other =
        cli::ReadJobText(options, tables, folder.Path(), error, notices);
    ASSERT_TRUE(other);
    EXPECT_NE(other->symbols, job->symbols);
  }
}

TEST(Keying, OutOfRangeIsRefusedInOneLineNamingTheOption) {
  struct Case {
    const char* name;
    std::function<void(cli::MorseOptions&)> change;
    const char* option;
  };
  const double nan = std::nan("");
  const Case cases[] = {
      {"rise under 1 ms", [](cli::MorseOptions& o) { o.riseMs = 0.99; }, "--rise"},
      {"rise over 10 ms", [](cli::MorseOptions& o) { o.riseMs = 10.01; }, "--rise"},
      {"rise not a number", [nan](cli::MorseOptions& o) { o.riseMs = nan; }, "--rise"},
      {"negative jitter", [](cli::MorseOptions& o) { o.jitter = -0.01; }, "--jitter"},
      {"jitter over half a dit", [](cli::MorseOptions& o) { o.jitter = 0.51; }, "--jitter"},
      {"weight under 2", [](cli::MorseOptions& o) { o.weight = 1.9; }, "--weight"},
      {"weight over 4.5", [](cli::MorseOptions& o) { o.weight = 4.6; }, "--weight"},
      {"weight not a number", [nan](cli::MorseOptions& o) { o.weight = nan; }, "--weight"},
      {"PARIS with a calibration",
       [](cli::MorseOptions& o) {
         o.paris = true;
         o.calibration = 200;
       },
       "--paris"},
      {"no callsigns",
       [](cli::MorseOptions& o) {
         o.text.reset();
         o.traffic = learning::TrafficKind::kCalls;
         o.trafficCount = 0;
       },
       "--calls"},
      {"100 QSOs",
       [](cli::MorseOptions& o) {
         o.text.reset();
         o.traffic = learning::TrafficKind::kQso;
         o.trafficCount = 100;
       },
       "--qso"},
      {"1000 exchanges",
       [](cli::MorseOptions& o) {
         o.text.reset();
         o.traffic = learning::TrafficKind::kContest;
         o.trafficCount = 1000;
       },
       "--contest"},
      {"traffic and a text",
       [](cli::MorseOptions& o) {
         o.traffic = learning::TrafficKind::kCalls;
         o.trafficCount = 5;
       },
       "traffic"},
      {"traffic and a Koch lesson",
       [](cli::MorseOptions& o) {
         o.text.reset();
         o.kochLesson = 3;
         o.traffic = learning::TrafficKind::kContest;
         o.trafficCount = 5;
       },
       "traffic"},
  };
  for (const Case& c : cases) {
    Folder folder;
    cli::MorseOptions options = TextOptions("cq", folder.Path() / "out.wav");
    c.change(options);
    std::string message;
    EXPECT_EQ(Render(options, folder, &message), cli::kExitBadUse) << c.name;
    EXPECT_EQ(std::count(message.begin(), message.end(), '\n'), 1) << c.name << ": " << message;
    EXPECT_NE(message.find(c.option), std::string::npos) << c.name << ": " << message;
    EXPECT_TRUE(folder.Names().empty()) << c.name;
  }
}

// send keys the same elements: PARIS timing and a hand's fist reach the
// sound, and the rise is asked for the text and given back after it.
TEST(Keying, SendKeysAsRenderDoes) {
  testing_support::FakeClock clock;
  testing_support::RecordingSound sound(clock);
  Folder folder;
  cli::MorseOptions options;
  options.text = "e e";
  options.wpm = 20;
  options.paris = true;
  options.riseMs = 6;
  std::ostringstream err;
  ASSERT_EQ(cli::RunSend(options, folder.Path(), sound, err, {.silence = true, .noDevice = ""}), cli::kExitOk)
      << err.str();
  EXPECT_EQ(sound.rises, (std::vector<double>{0.006, 0}));
  std::vector<double> ms;
  for (const auto& event : sound.events) ms.push_back(event.ticks.Count() / platform::kTicksPerSecond * 1000);
  // E, its gap and character gap (3 units), the word space (4 more), E.
  ASSERT_GE(ms.size(), 5u);
  EXPECT_NEAR(ms[0], 60, 1e-9);
  EXPECT_NEAR(ms[1] + ms[2] + ms[3] + ms[4], 420, 1e-9);

  // A hand's fist, from the seed.
  const auto sent = [&](std::uint64_t seed) {
    testing_support::RecordingSound hand(clock);
    options.jitter = 0.2;
    options.seed = seed;
    EXPECT_EQ(cli::RunSend(options, folder.Path(), hand, err, {.silence = true, .noDevice = ""}),
              cli::kExitOk);
    std::vector<double> lengths;
    for (const auto& event : hand.events) lengths.push_back(event.ticks.Count());
    return lengths;
  };
  EXPECT_EQ(sent(3), sent(3));
  EXPECT_NE(sent(3), sent(4));
}

}  // namespace
