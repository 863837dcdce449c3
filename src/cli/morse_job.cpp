/*
 * Turns the render and send commands' options into a job: it checks them, builds the timing from
 * the options over the stored settings, reads or draws the text, and renders the text's Morse as
 * samples. PrepareJob runs OptionProblem, FarnsworthProblem and BandProblem before ReadJobText, so
 * a refused use never reads its input. PrepareJob needs the MorseSetup that SetupFor built from
 * the same options. When nothing else gives a seed, ReadJobText draws one once; it feeds the draw
 * of groups and traffic and is repeated in the tags. MorseSampleCount and RenderMorse each walk a
 * fresh KeyedText over the same symbols and keying, so both see the same elements, piece for
 * piece.
 */
#include "cli/morse_job.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>
#include <system_error>
#include <vector>

#include "cli/class_test.h"
#include "cli/drawn_groups.h"
#include "cli/sending_text.h"
#include "core/settings.h"
#include "core/text.h"
#include "learning/koch.h"
#include "learning/paris.h"
#include "learning/random_source.h"
#include "platform/audio_timeline.h"
#include "platform/files.h"
#include "platform/random.h"
#include "platform/temporary_file.h"
#include "platform/utf8_text.h"
#include "setup/settings_file.h"

namespace cli {
namespace {

// Samples per write: the lead-in and the keyed text both go out in pieces of at most this many, so
// the buffer never grows with the text.
constexpr std::size_t kRenderPiece = 4096;
// Upper bound, in seconds, that OptionProblem allows for the lead-in.
constexpr double kLongestLeadIn = 60;
// A title of a text given on the command line stops here (in bytes, at a
// character's start), so a long text makes no long tag.
constexpr std::size_t kLongestTitle = 60;

// An absent option always passes, because the stored setting or a default fills it later. Both
// bounds are inclusive, so for a speed of 5 to 40, both 5 and 40 pass.
bool InRange(const std::optional<int>& value, int low, int high) {
  return !value || (*value >= low && *value <= high);
}

// Written so that NaN fails too.
bool InRange(const std::optional<double>& value, air::Range range) { return !value || range.Holds(*value); }

// A number as a user would write it: no trailing zeros.
std::string Figure(double value) {
  // The stream's default formatting writes 0.5 as "0.5" and 500 as "500", with no fixed decimal
  // places.
  std::ostringstream text;
  text << value;
  return text.str();
}

// The unit carries its own leading space, so low 1, high 10 and " ms" give "1 to 10 ms". An empty
// unit leaves the bare numbers.
std::string RangeWords(air::Range range, std::string_view unit) {
  return Figure(range.low) + " to " + Figure(range.high) + std::string(unit);
}

// A problem with the band conditions' ranges, or none.
std::string ConditionRangeProblem(const MorseOptions& options) {
  // The checks run in a fixed order and the first failure is the only one reported. An empty
  // string means every given condition is in range.
  if (!InRange(options.snrDb, air::kSnrDb))
    return "the SNR (--snr) must be " + RangeWords(air::kSnrDb, " dB");
  if (!InRange(options.bandwidthHz, air::kBandwidthHz))
    return "the bandwidth (--bandwidth) must be " + RangeWords(air::kBandwidthHz, " Hz");
  if (!InRange(options.qsbHz, air::kQsbHz))
    return "the fading bandwidth (--qsb) must be " + RangeWords(air::kQsbHz, " Hz");
  if (!InRange(options.flutterHz, air::kFlutterHz))
    return "the flutter (--flutter) must be " + RangeWords(air::kFlutterHz, " Hz");
  // The station count is an int, so it is widened to an optional double to reuse the Range check.
  // It stays absent when it was not given.
  const std::optional<double> stations =
      options.qrmStations ? std::optional<double>(*options.qrmStations) : std::nullopt;
  if (!InRange(stations, air::kQrmStations))
    return "the stations (--qrm) must be " + RangeWords(air::kQrmStations, "");
  if (!InRange(options.qrnPerSecond, air::kQrnPerSecond))
    return "the static (--qrn) must be " + RangeWords(air::kQrnPerSecond, " crashes a second");
  return "";
}

// How the conditions were set, for the tags: "SNR -5 dB in 500 Hz, QSB 0.5 Hz".
std::string ConditionsWords(const MorseOptions& options) {
  // Each part starts with ", " so the result can be appended straight to the tag comment. It is
  // empty when no condition was given.
  std::string words;
  const auto add = [&words](const std::string& part) { words += ", " + part; };
  // SNR is stated against a bandwidth. When --bandwidth is absent, the default bandwidth the
  // conditions use is named. A bandwidth given without SNR adds no part of its own.
  if (options.snrDb) {
    add("SNR " + Figure(*options.snrDb) + " dB in " +
        Figure(options.bandwidthHz.value_or(air::kDefaultBandwidthHz)) + " Hz");
  }
  if (options.qsbHz) add("QSB " + Figure(*options.qsbHz) + " Hz");
  if (options.flutterHz) add("flutter " + Figure(*options.flutterHz) + " Hz");
  if (options.qrmStations) add("QRM " + std::to_string(*options.qrmStations));
  if (options.qrnPerSecond) add("QRN " + Figure(*options.qrnPerSecond) + "/s");
  return words;
}

// Same test as InRange but with bare bounds. A NaN fails both comparisons and so is out of range.
bool RealInRange(const std::optional<double>& value, double low, double high) {
  return !value || (*value >= low && *value <= high);
}

// The words each traffic kind uses in titles and refusals; `most` is the largest count the kind
// accepts.
struct TrafficWords {
  learning::TrafficKind kind;
  const char* title;  // of the tags
  const char* noun;   // of a refusal
  const char* option;
  int most;
};
constexpr TrafficWords kTrafficWords[] = {
    {learning::TrafficKind::kCalls, "Callsigns", "callsigns", "--calls", 999},
    {learning::TrafficKind::kQso, "QSOs", "QSOs", "--qso", 99},
    {learning::TrafficKind::kContest, "Contest exchanges", "contest exchanges", "--contest", 999},
};
// A kind with no row falls back to the first row, so the caller always gets words.
const TrafficWords& WordsFor(learning::TrafficKind kind) {
  for (const TrafficWords& words : kTrafficWords) {
    if (words.kind == kind) return words;
  }
  return kTrafficWords[0];
}

// Traffic and its key: callsigns in rows of ten, as groups are; the overs of
// QSOs and contest exchanges a line each.
void DrawTraffic(const core::Tables& tables, learning::TrafficKind kind, int count, JobText& job) {
  // Seeded with the job's seed, so the same seed and count give the same traffic again.
  learning::SeededRandom random(job.seed);
  const std::vector<std::string> lines = learning::TrafficLines(kind, count, random);
  std::string text;
  // The lines are joined with single spaces, a trailing one included, so they key as one text with
  // a word gap between overs.
  for (const std::string& line : lines) text += line + ' ';
  job.symbols = PrepareSendingText(tables, text).symbols;
  // The callsigns' key is built from the prepared symbols. The other kinds keep their drawn lines,
  // one over per line.
  job.key = kind == learning::TrafficKind::kCalls ? KeyFileText(job.symbols) : KeyLinesText(lines);
}

// The keying's and the traffic's ranges.
std::string KeyingProblem(const MorseOptions& options) {
  // The traffic count is checked only when traffic is asked for. Without traffic, trafficCount is
  // ignored.
  if (options.traffic) {
    const TrafficWords& words = WordsFor(*options.traffic);
    if (options.trafficCount < 1 || options.trafficCount > words.most)
      return "the number of " + std::string(words.noun) + " (" + words.option + ") must be 1 to " +
             std::to_string(words.most);
  }
  // The remaining bounds are inclusive. Each absent value passes, because SetupFor then uses the
  // trainer's plain keying.
  if (!RealInRange(options.riseMs, 1, 10)) return "the rise time (--rise) must be 1 to 10 ms";
  if (!RealInRange(options.jitter, 0, learning::kLargestJitter))
    return "the jitter (--jitter) must be 0 to 0.5 of a dit";
  if (!RealInRange(options.weight, learning::kLightestWeight, learning::kHeaviestWeight))
    return "the weight (--weight) must be 2 to 4.5 dits a dah";
  // --paris replaces the calibrated timing entirely in SetupFor, so a calibration given with it
  // would have no effect. The pair is refused instead.
  if (options.paris && options.calibration) return "--paris times by the standard: not with --calibration";
  return "";
}

// A rise whose edges would overlap in a dit is cut to half the dit: said,
// since the keying is then softer than asked for.
std::string RiseNotice(const MorseSetup& setup) {
  // With no rise asked for, the trainer's own edge is used and there is nothing to say.
  if (setup.keying.riseMs <= 0) return "";
  // Both lengths are in ms: the dit from timeline ticks, and the edge from the whole samples the
  // timeline will use for the rise. For a 30 ms dit, edges up to 15 ms pass without a notice.
  const double ditMs = setup.timing.dit.Count() / platform::kTicksPerSecond * 1000;
  const double edgeMs = static_cast<double>(platform::SampleTimeline::EdgeSamplesForRise(
                            setup.keying.riseMs / 1000, platform::kAudioSampleRate)) *
                        1000 / platform::kAudioSampleRate;
  if (edgeMs <= ditMs / 2) return "";
  std::ostringstream notice;
  notice << "the dits at " << setup.wpm << " wpm are too short for a " << setup.keying.riseMs
         << " ms rise: their edges take half a dit each";
  return notice.str();
}

// The keying's options as the tags name them, after a comma each.
std::string KeyingWords(const MorseOptions& options) {
  // Only the options actually given are named, each after ", ", so the plain keying adds nothing
  // to the comment.
  std::ostringstream words;
  if (options.paris) words << ", PARIS timing";
  if (options.riseMs) words << ", rise " << *options.riseMs << " ms";
  if (options.jitter) words << ", jitter " << *options.jitter;
  if (options.weight) words << ", weight " << *options.weight;
  return words.str();
}

// Read as the trainer reads it: only a regular file inside the folder and
// within the size cap, so a pipe, a device or a link out of the folder
// counts as no file and the defaults hold.
core::Settings StoredSettings(const std::filesystem::path& folder) {
  // Any read failure gives a default-constructed Settings, so the trainer's defaults apply.
  const platform::FileSystem files(folder);
  const platform::Result<std::string> bytes = files.ReadFile(setup::kSettingsFileName);
  if (!bytes.Ok()) return {};
  return setup::ParseSettingsFile(bytes.value).settings;
}

// Reads at most the trainer's own limit for a practice file, and one byte
// more to tell a longer input.
std::optional<std::string> ReadLimited(std::istream& in, std::string& error) {
  // Reads in 64 KiB pieces and appends only what each read delivered. It stops as soon as the
  // total passes the limit, so at most one piece more than the limit is held.
  std::string bytes;
  std::vector<char> piece(1 << 16);
  while (in) {
    in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
    bytes.append(piece.data(), static_cast<std::size_t>(in.gcount()));
    if (bytes.size() > platform::FileSystem::kMaxReadBytes) {
      error = "the text is larger than 64 MiB";
      return std::nullopt;
    }
  }
  // The end of input sets the fail bit and ends the loop normally. Only the bad bit means a read
  // error, reported with the errno text.
  if (in.bad()) {
    error = std::generic_category().message(errno);
    return std::nullopt;
  }
  return bytes;
}

// -t TEXT wins over a file name. "-" means standard input, and any other name is opened as a
// binary file.
std::optional<std::string> ReadInput(const MorseOptions& options, std::string& error) {
  if (options.text) return *options.text;
  if (options.input == "-") return ReadLimited(std::cin, error);
  std::ifstream file(options.input, std::ios::binary);
  if (!file) {
    error = "cannot read " + options.input + ": " + std::generic_category().message(errno);
    return std::nullopt;
  }
  std::optional<std::string> bytes = ReadLimited(file, error);
  // The file's name is put in front of the reading error, so the user sees which input failed.
  if (!bytes) error = "cannot read " + options.input + ": " + error;
  return bytes;
}

// Mixes two device draws, the first shifted into the high 32 bits, with the steady clock's count.
// Two runs in the same instant still differ.
std::uint64_t FreshSeed() {
  std::random_device device;
  return (static_cast<std::uint64_t>(device()) << 32) ^ device() ^
         static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// The family named in a class test's title. A value outside the switch gives an empty name.
std::string FamilyWords(exams::Family family) {
  switch (family) {
    case exams::Family::kAlphanumeric: return "letters and figures";
    case exams::Family::kLetters: return "letters";
    case exams::Family::kDigits: return "figures";
    case exams::Family::kWithProsigns: return "all symbols and prosigns";
  }
  return "";
}

// The text itself, cut at a character's start when long.
std::string ShortTitle(std::string_view text) {
  // Texts of up to kLongestTitle bytes are kept whole.
  if (text.size() <= kLongestTitle) return std::string(text);
  std::size_t end = kLongestTitle;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0u) == 0x80u) --end;
  // A suffix is appended to mark that the title was cut.
  return std::string(text.substr(0, end)) + "\xE2\x80\xA6";
}

}  // namespace

// The checks run in a fixed order and only the first failure is returned. Each message names the
// option and its bounds.
std::string OptionProblem(const MorseOptions& options) {
  if (!InRange(options.wpm, 5, 40)) return "the speed must be 5 to 40 words per minute";
  if (!InRange(options.toneHz, 300, 999)) return "the tone must be 300 to 999 Hz";
  if (!InRange(options.calibration, 100, 300)) return "the calibration must be 100 to 300";
  if (!InRange(options.farnsworthWpm, 5, 40)) return "the Farnsworth speed must be 5 to 40 words per minute";
  if (!InRange(options.groups, 1, 999)) return "the number of groups must be 1 to 999";
  if (std::string problem = KeyingProblem(options); !problem.empty()) return problem;
  if (!InRange(options.kochLesson, learning::kFirstLesson, learning::kLastLesson)) {
    return "the Koch lesson must be " + std::to_string(learning::kFirstLesson) + " to " +
           std::to_string(learning::kLastLesson);
  }
  // Written so that NaN fails too.
  if (!(options.leadInSeconds >= 0 && options.leadInSeconds <= kLongestLeadIn))
    return "the lead-in must be 0 to 60 seconds";
  if (options.sampleRate < 8000 || options.sampleRate > 192000) return "the rate must be 8000 to 192000 Hz";
  if (const std::string problem = ConditionRangeProblem(options); !problem.empty()) return problem;
  // family is absent when the letter given chooses no family. That is refused even when a text is
  // given.
  if (!options.family) return "the family must be A, O, N or I";
  // A text given on the command line and a text read from a file or standard input both count as a
  // given text.
  const bool given = options.text || !options.input.empty();
  if (given && (options.kochLesson || options.weak))
    return "--koch and --weak draw the text: not with -t or a file";
  // Traffic draws its own text, so it is refused alongside any other source, --groups included.
  if (options.traffic && (given || options.groups || options.kochLesson || options.weak))
    return "give one text only: -t TEXT, a file, -, --groups N or the traffic";
  // DrawsGroups counts as one source however many of --groups, --koch, --weak or the traffic are
  // set. -t together with --groups makes 2 and is refused.
  const int sources =
      (options.text ? 1 : 0) + (options.input.empty() ? 0 : 1) + (DrawsGroups(options) ? 1 : 0);
  if (sources == 0) return "give a text: -t TEXT, a file, - for standard input, or --groups N";
  if (sources > 1) return "give one text only: -t TEXT, a file, - or --groups N";
  // A key is only written for drawn text, because only drawn text has a key in JobText.
  if (!options.keyFile.empty() && !DrawsGroups(options))
    return "--key needs --groups, --koch, --weak, --calls, --qso or --contest";
  return "";
}

MorseSetup SetupFor(const MorseOptions& options, const std::filesystem::path& folder) {
  // The options win over the stored settings, which win over the trainer's defaults.
  const core::Settings stored = StoredSettings(folder);
  const int wpm = options.wpm.value_or(stored.wpm);
  const int calibration = options.calibration.value_or(stored.calibration);
  MorseSetup setup;
  setup.wpm = wpm;
  setup.toneHz = options.toneHz.value_or(stored.frequency);
  setup.timing = morse::TimingFor(wpm, calibration);
  // A rise of 0 and a fist built from the standard weight and no jitter leave every sample as the
  // trainer keys it. The keying's seed is not set here.
  setup.keying.riseMs = options.riseMs.value_or(0);
  setup.keying.fist = {options.jitter.value_or(0), options.weight.value_or(learning::kStandardWeight)};
  // PARIS timing replaces the calibrated timing whole. Its slower speed is the Farnsworth speed,
  // or the character speed when none is given.
  if (options.paris) {
    setup.timing = learning::ParisPassTiming(learning::TimingAt(wpm, options.farnsworthWpm.value_or(wpm)));
  } else if (options.farnsworthWpm) {
    // Without PARIS, Farnsworth keeps the dit and only stretches the gap unit, derived from the
    // dit at the slower speed and the same calibration.
    setup.timing.gapUnit =
        morse::FarnsworthGapUnit(setup.timing.dit, morse::TimingFor(*options.farnsworthWpm, calibration).dit);
  }
  return setup;
}

std::string FarnsworthProblem(const MorseOptions& options, const MorseSetup& setup) {
  // No Farnsworth speed, or one below the speed in force, passes. At 20 wpm, --farnsworth 15
  // passes and 20 is refused.
  if (!options.farnsworthWpm || *options.farnsworthWpm < setup.wpm) return "";
  // At or above the character speed the gaps would shrink below the
  // character speed's own and the characters run together.
  return "the Farnsworth speed (" + std::to_string(*options.farnsworthWpm) +
         ") must be below the character speed (" + std::to_string(setup.wpm) + " wpm)";
}

bool DrawsGroups(const MorseOptions& options) {
  return options.groups || options.kochLesson || options.weak || options.traffic;
}

bool HasConditions(const MorseOptions& options) {
  return options.snrDb || options.qsbHz || options.flutterHz || options.qrmStations || options.qrnPerSecond;
}

std::string BandProblem(const MorseOptions& options, const MorseSetup& setup) {
  // Only the noise, the static and the stations fill the band.
  if (!options.snrDb && !options.qrmStations && !options.qrnPerSecond) return "";
  // The widest band depends on the tone, because the band is centred on it. An absent --bandwidth
  // is checked at its default.
  const double widest = air::WidestBandHz(setup.toneHz);
  if (options.bandwidthHz.value_or(air::kDefaultBandwidthHz) <= widest) return "";
  return "the bandwidth (--bandwidth) must be " + Figure(air::kBandwidthHz.low) + " to " + Figure(widest) +
         " Hz at a tone of " + Figure(setup.toneHz) + " Hz, to stay above 0 Hz";
}

air::BandConditions ConditionsFor(const MorseOptions& options, const MorseSetup& setup, std::uint64_t seed,
                                  int sampleRate) {
  // Absent station and static counts become 0, while SNR, QSB and flutter stay optional, so an
  // unasked condition stays off.
  air::BandConditions conditions;
  conditions.snrDb = options.snrDb;
  conditions.bandwidthHz = options.bandwidthHz.value_or(air::kDefaultBandwidthHz);
  conditions.qsbHz = options.qsbHz;
  conditions.flutterHz = options.flutterHz;
  conditions.qrmStations = options.qrmStations.value_or(0);
  conditions.qrnPerSecond = options.qrnPerSecond.value_or(0);
  conditions.seed = seed;
  conditions.sampleRate = sampleRate;
  conditions.toneHz = setup.toneHz;
  return conditions;
}

std::string ConditionsNote(const air::BandConditions& conditions) {
  // An ear listening to one tone hears about 50 Hz of the band; 6 dB under
  // the noise there, few copy anything.
  constexpr double kEarHz = 50;
  constexpr double kBuriedDb = -6;
  if (!conditions.snrDb) return "";
  // Rescales the SNR from the whole band to the ear's 50 Hz. -5 dB in 500 Hz gives 5 dB and no
  // note, while -20 dB in 500 Hz gives -10 dB, under -6, and the note.
  const double earDb = *conditions.snrDb + 10 * std::log10(conditions.bandwidthHz / kEarHz);
  if (earDb >= kBuriedDb) return "";
  return "at " + Figure(*conditions.snrDb) + " dB in " + Figure(conditions.bandwidthHz) +
         " Hz the Morse is buried in the noise: few will hear it";
}

std::optional<JobText> ReadJobText(const MorseOptions& options, const core::Tables& tables,
                                   const std::filesystem::path& folder, std::string& error,
                                   std::vector<std::string>& notices) {
  JobText job;
  // A seed is drawn only when something random is used. Otherwise it stays 0, and TagsFor shows a
  // seed under the same test.
  if (DrawsGroups(options) || HasConditions(options) || options.jitter)
    job.seed = options.seed.value_or(FreshSeed());
  // Traffic is drawn before the groups, since DrawsGroups is also true for traffic.
  if (options.traffic) {
    DrawTraffic(tables, *options.traffic, options.trafficCount, job);
    return job;
  }
  if (DrawsGroups(options)) {
    const int groups = options.groups.value_or(kDrawnGroupsByDefault);
    if (options.weak) {
      // --weak needs the folder's statistics. On failure, the notices already collected still
      // reach the user through PrepareJob.
      const std::optional<learning::LearnerStats> stats = FolderStats(folder, error, notices);
      if (!stats) return std::nullopt;
      job.symbols = WeakText(*stats, options.kochLesson, groups, job.seed);
      // An empty draw means no statistics to weigh, which is refused rather than sending nothing.
      if (job.symbols.empty()) {
        error = "no practice recorded in this folder yet: --weak has nothing to weigh";
        return std::nullopt;
      }
    } else if (options.kochLesson) {
      job.symbols = KochText(*options.kochLesson, groups, job.seed);
    } else {
      // The class test draws from its own generator seeded with the job's seed, so the same seed
      // repeats the test.
      platform::Random random(job.seed);
      job.symbols = DrawClassTest(tables, random, *options.family, groups);
    }
    // Every drawn text, weak, Koch or class test, gets a key built from its own symbols.
    job.key = KeyFileText(job.symbols);
    return job;
  }
  std::optional<std::string> bytes = ReadInput(options, error);
  if (!bytes) return std::nullopt;
  // Read as the trainer reads a practice file: UTF-8 when it is, else code page 437.
  job.asBlock = platform::CharactersAsBlock(*bytes);
  SendingText prepared = PrepareSendingText(tables, platform::Utf8ToCp437(std::move(*bytes)));
  job.symbols = std::move(prepared.symbols);
  job.leftOut = std::move(prepared.leftOut);
  return job;
}

void TellConditions(std::ostream& err, std::string_view command, const MorseOptions& options,
                    const air::BandConditions& conditions) {
  // Without any condition there is no note and no seed to report.
  if (!conditions.Any()) return;
  if (const std::string note = ConditionsNote(conditions); !note.empty())
    err << "morse-trainer " << command << ": " << note << '\n';
  // A seed given by the user is not repeated back.
  if (!options.seed) {
    err << "morse-trainer " << command << ": seed " << conditions.seed << " (--seed " << conditions.seed
        << " gives the same again)\n";
  }
}

std::string TargetProblem(const MorseOptions& options) {
  // Both targets are checked before either is written, and an empty path means that file is not
  // written at all.
  for (const std::filesystem::path& target : {options.output, options.keyFile}) {
    if (target.empty()) continue;
    if (const std::string problem = platform::ReplaceProblem(target); !problem.empty())
      return "cannot write " + target.string() + ": " + problem;
  }
  // Writing the output over the key file, or the reverse, would lose one of them. The same file
  // under two names is refused.
  if (!options.output.empty() && !options.keyFile.empty() &&
      platform::SameFile(options.output, options.keyFile)) {
    return "-o and --key name the same file";
  }
  return "";
}

int RefuseUse(std::ostream& err, std::string_view command, const std::string& why) {
  err << "morse-trainer " << command << ": " << why << '\n';
  return kExitBadUse;
}

std::optional<JobText> PrepareJob(std::string_view command, const MorseOptions& options,
                                  const MorseSetup& setup, const core::Tables& tables,
                                  const std::filesystem::path& folder, std::ostream& err) {
  // Each later check runs only while no problem has been found, so only the first one is reported.
  // The Farnsworth and band checks need the setup in force.
  std::string problem = OptionProblem(options);
  if (problem.empty()) problem = FarnsworthProblem(options, setup);
  if (problem.empty()) problem = BandProblem(options, setup);
  if (!problem.empty()) {
    RefuseUse(err, command, problem);
    return std::nullopt;
  }
  std::string error;
  std::vector<std::string> notices;
  std::optional<JobText> job = ReadJobText(options, tables, folder, error, notices);
  // Notices are printed before the failure check, so a damaged store set aside is reported even
  // when the job is refused.
  for (const std::string& notice : notices) err << "morse-trainer " << command << ": " << notice << '\n';
  if (!job) {
    RefuseUse(err, command, error);
    return std::nullopt;
  }
  if (const std::string notice = RiseNotice(setup); !notice.empty())
    err << "morse-trainer " << command << ": " << notice << '\n';
  // leftOut holds the characters that have no Morse. asBlock lets LeftOutList name what the input
  // had where leftOut holds the square block.
  if (!job->leftOut.empty()) {
    err << "morse-trainer " << command
        << ": left out, no Morse for: " << LeftOutList(job->leftOut, job->asBlock) << '\n';
  }
  return job;
}

JobTags TagsFor(const MorseOptions& options, const MorseSetup& setup, const JobText& job) {
  JobTags tags;
  // Built for every title, though only the drawn-group titles use it. An absent --groups means the
  // default count.
  const std::string groups = std::to_string(options.groups.value_or(kDrawnGroupsByDefault)) + " groups";
  // The title follows the text's source in the same precedence ReadJobText uses: traffic, weak,
  // Koch, class test, then a given text, standard input or a file's name.
  if (options.traffic) {
    tags.title = std::string(WordsFor(*options.traffic).title) + ": " + std::to_string(options.trafficCount);
  } else if (options.weak) {
    tags.title = "Weak characters";
    if (options.kochLesson) tags.title += " and Koch lesson " + std::to_string(*options.kochLesson);
    tags.title += ": " + groups;
  } else if (options.kochLesson) {
    tags.title = "Koch lesson " + std::to_string(*options.kochLesson) + ": " + groups;
  } else if (options.groups) {
    tags.title = "Class test: " + groups + " of " + FamilyWords(*options.family);
  } else if (options.text) {
    tags.title = ShortTitle(*options.text);
  } else if (options.input == "-") {
    tags.title = "standard input";
  } else {
    tags.title = std::filesystem::path(options.input).filename().string();
  }
  tags.comment = std::to_string(setup.wpm) + " wpm";
  if (options.farnsworthWpm)
    tags.comment += ", Farnsworth " + std::to_string(*options.farnsworthWpm) + " wpm";
  // The tone is rounded to whole Hz for the comment.
  tags.comment += ", " + std::to_string(std::lround(setup.toneHz)) + " Hz";
  tags.comment += KeyingWords(options);
  tags.comment += ConditionsWords(options);
  // Same test as the one that draws a seed in ReadJobText, so a job without randomness never shows
  // seed 0.
  if (DrawsGroups(options) || HasConditions(options) || options.jitter)
    tags.comment += ", seed " + std::to_string(job.seed);
  return tags;
}

// Rounded to the nearest whole sample: 0.5 s at 48000 Hz gives 24000.
std::int64_t LeadInSamples(double seconds, int sampleRate) { return std::llround(seconds * sampleRate); }

std::int64_t MorseSampleCount(const core::Tables& tables, std::string_view symbols, const MorseSetup& setup,
                              int sampleRate) {
  // Ticks are summed exactly in long double and converted to samples once at the end, so rounding
  // does not build up over elements.
  long double ticks = 0;
  KeyedText text(tables, symbols, setup.timing, setup.keying);
  // Next returns a reference to the piece it just built, which the loop holds only until the next
  // call. An empty piece ends the text.
  for (const std::vector<morse::Element>* piece = &text.Next(); !piece->empty(); piece = &text.Next()) {
    for (const morse::Element& element : *piece) ticks += element.ticks.Count();
  }
  return std::llround(ticks * sampleRate / platform::kTicksPerSecond);
}

bool RenderMorse(const core::Tables& tables, std::string_view symbols, const MorseSetup& setup,
                 int sampleRate, std::int64_t leadIn,
                 const std::function<bool(std::span<const float>)>& write,
                 const std::function<void(double)>& progress, platform::AirEffect* band) {
  platform::SampleTimeline timeline(sampleRate);
  // The rise is set in seconds; 0 keeps the timeline's own edge.
  timeline.SetRise(setup.keying.riseMs / 1000);
  std::vector<float> piece(kRenderPiece);
  for (std::int64_t left = leadIn; left > 0;) {
    const auto length = static_cast<std::size_t>(std::min<std::int64_t>(left, kRenderPiece));
    // Each piece is zeroed first, so lead-in pieces are silence and the timeline mixes onto
    // silence, not onto the previous piece.
    std::fill_n(piece.begin(), length, 0.0f);
    if (band != nullptr) band->Process(std::span(piece).first(length));
    // A false return from write stops rendering at once, and the false is passed back to the
    // caller.
    if (!write(std::span<const float>(piece).first(length))) return false;
    left -= static_cast<std::int64_t>(length);
  }
  // Writes whole pieces while more than `keep` samples are pending. With keep 4096 and 10000
  // pending, two full pieces go out and 1808 wait for the next text.
  const auto drain = [&](std::int64_t keep) {
    while (timeline.Ahead() > keep) {
      const auto length = static_cast<std::size_t>(std::min<std::int64_t>(timeline.Ahead(), kRenderPiece));
      std::fill_n(piece.begin(), length, 0.0f);
      timeline.MixInto(std::span(piece).first(length));
      if (band != nullptr) band->Process(std::span(piece).first(length));
      if (!write(std::span<const float>(piece).first(length))) return false;
    }
    return true;
  };
  std::size_t reported = 0;
  KeyedText text(tables, symbols, setup.timing, setup.keying);
  for (const std::vector<morse::Element>* elements = &text.Next(); !elements->empty();
       elements = &text.Next()) {
    for (const morse::Element& element : *elements) {
      if (element.IsTone()) {
        timeline.Tone(setup.toneHz, element.ticks, platform::kMorseAmplitude);
      } else {
        timeline.Pause(element.ticks);
      }
    }
    // Whole pieces while the text goes on, the rest at its end.
    if (!drain(static_cast<std::int64_t>(kRenderPiece))) return false;
    // Progress is reported at most once per 256 characters, as the fraction of the symbols keyed.
    // Empty symbols skip the loop and so never divide by zero.
    if (progress && text.Done() >= reported + 256) {
      reported = text.Done();
      progress(static_cast<double>(reported) / static_cast<double>(symbols.size()));
    }
  }
  // A keep of 0 flushes every pending sample, so the last piece may be shorter than kRenderPiece.
  if (!drain(0)) return false;
  // Ends at exactly 1.0, since the per-piece reports lag by up to 256 characters.
  if (progress) progress(1.0);
  return true;
}

}  // namespace cli
