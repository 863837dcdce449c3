#pragma once
// What the render and send commands share: their options, the trainer's
// timing for them, the text to send, and the samples of its Morse.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "air/band_conditions.h"
#include "cli/keyed_text.h"
#include "core/tables.h"
#include "exams/tests.h"
#include "learning/traffic.h"
#include "morse/elements.h"
#include "platform/air_effect.h"

namespace cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailed = 1;
inline constexpr int kExitBadUse = 2;

struct MorseOptions {
  // Unset values come from MORSE.DTA in the working folder, else the
  // trainer's defaults.
  std::optional<int> wpm;          // 5..40
  std::optional<int> toneHz;       // 300..999
  std::optional<int> calibration;  // 100..300
  std::optional<int> farnsworthWpm;
  int sampleRate = 48000;
  // The text: -t TEXT, else a file name, "-" for standard input.
  std::optional<std::string> text;
  std::string input;
  // A class test instead of a text: this many groups of the family; with
  // --koch or --weak, how many groups they draw.
  std::optional<int> groups;
  // Groups of a Koch lesson's draw instead of a text.
  std::optional<int> kochLesson;
  // Groups weighted by the folder's statistics (and the lesson's symbols with
  // kochLesson) instead of a text.
  bool weak = false;
  // As the trainer's random group test starts; none when the letter given
  // chooses no family.
  std::optional<exams::Family> family = exams::Family::kWithProsigns;
  // Traffic instead of a text: this many callsigns, QSOs or contest exchanges.
  std::optional<learning::TrafficKind> traffic;
  int trafficCount = 0;
  // How it is keyed; none of these changes a sample when not given.
  std::optional<double> riseMs;  // the 10-90 % rise and fall time, 1..10
  std::optional<double> jitter;  // a hand's spread, 0..0.5 of a dit
  std::optional<double> weight;  // a dah's length, 2..4.5 dits
  bool paris = false;            // PARIS timing instead of the calibration
  std::optional<std::uint64_t> seed;
  std::filesystem::path keyFile;  // empty: no key written
  std::filesystem::path output;   // render only
  // render only: silence before the first tone, for players that fade in or
  // speakers that wake on sound.
  double leadInSeconds = 0.5;
  // Band conditions, none unless given (see air::BandConditions); they draw
  // from the seed too.
  std::optional<double> snrDb;
  std::optional<double> bandwidthHz;
  std::optional<double> qsbHz;
  std::optional<double> flutterHz;
  std::optional<int> qrmStations;
  std::optional<double> qrnPerSecond;
};

// Why the options cannot be used together or are out of range; empty when
// they can.
std::string OptionProblem(const MorseOptions& options);

struct MorseSetup {
  int wpm = 0;  // the character speed in force
  morse::PassTiming timing;
  double toneHz = 0;
  Keying keying;  // its seed is the job's, set once the job is read
};
// The settings in force (options over MORSE.DTA over defaults) as the
// trainer times them: the dit from speed and calibration in the trainer's
// own single precision, dahs of three dits, and with --farnsworth the gap
// unit that keeps a standard word as long as at the slower speed. With
// --paris the standard's timing instead: dits of 1200 / wpm ms and 7 units
// between words.
MorseSetup SetupFor(const MorseOptions& options, const std::filesystem::path& folder);

// Why the Farnsworth speed cannot stretch the gaps of the speed in force;
// empty when it can (or none is given).
std::string FarnsworthProblem(const MorseOptions& options, const MorseSetup& setup);

// Reads the text the options name, or draws the class test or the groups of
// --koch and --weak (and gives their key); --weak reads the statistics of
// `folder`, and `notices` gets what the user should be told of them (a
// damaged store set aside). Nothing, with `error` set, when the input cannot
// be read or --weak has nothing to weigh.
struct JobText {
  std::string symbols;
  std::string leftOut;
  // What the input had where leftOut holds the square block (UTF-8): the
  // characters a UTF-8 text had that code page 437 lacks.
  std::vector<std::string> asBlock;
  std::string key;  // the key file's text, for drawn groups and traffic
  // The draw's and the fist's seed, drawn itself when none was given.
  std::uint64_t seed = 0;
};
std::optional<JobText> ReadJobText(const MorseOptions& options, const core::Tables& tables,
                                   const std::filesystem::path& folder, std::string& error,
                                   std::vector<std::string>& notices);

// Whether the text is drawn (a class test, --koch, --weak or traffic), so
// it has a seed and a key.
bool DrawsGroups(const MorseOptions& options);

// Whether any band condition is asked for, so the job has a seed.
bool HasConditions(const MorseOptions& options);
// Why the band cannot be centred on the tone in force (it would reach below
// 0 Hz); empty when it can, or when no condition uses it.
std::string BandProblem(const MorseOptions& options, const MorseSetup& setup);
// The conditions the options ask for, on the tone in force, drawn from `seed`.
air::BandConditions ConditionsFor(const MorseOptions& options, const MorseSetup& setup, std::uint64_t seed,
                                  int sampleRate);
// What the user should be told of the conditions: that the Morse is buried
// in the noise, when it is; empty otherwise.
std::string ConditionsNote(const air::BandConditions& conditions);
// Tells `err` that note, and the seed the conditions were drawn from when
// none was given, so the same band can be heard again; nothing without
// conditions.
void TellConditions(std::ostream& err, std::string_view command, const MorseOptions& options,
                    const air::BandConditions& conditions);

// Why the files the options name (the output, the key) cannot be written
// over; empty when they can. Checked before either is written.
std::string TargetProblem(const MorseOptions& options);

// The one line a command refuses its use with, on `err`; returns exit status 2.
int RefuseUse(std::ostream& err, std::string_view command, const std::string& why);

// Checks the options against each other and the settings in force, and reads
// the job's text for `command` in `folder`, naming on `err` what was left
// out; nothing, after the one-line refusal, when it cannot.
std::optional<JobText> PrepareJob(std::string_view command, const MorseOptions& options,
                                  const MorseSetup& setup, const core::Tables& tables,
                                  const std::filesystem::path& folder, std::ostream& err);

// The title and comment a sound file is tagged with: what was sent (the text,
// its file or the class test) and how (speed, tone, seed).
struct JobTags {
  std::string title;
  std::string comment;
};
JobTags TagsFor(const MorseOptions& options, const MorseSetup& setup, const JobText& job);

// The silence before the first tone, in whole samples.
std::int64_t LeadInSamples(double seconds, int sampleRate);

// The whole timeline of the text in samples, its trailing silences included.
std::int64_t MorseSampleCount(const core::Tables& tables, std::string_view symbols, const MorseSetup& setup,
                              int sampleRate);

// Renders the text's Morse a piece at a time, after `leadIn` samples of
// silence, so memory stays small for any length. `write` gets each piece;
// rendering stops when it returns false. `progress` gets the fraction done
// now and then. `band`, when given, works on every piece, the lead-in's
// too, so its noise starts with the file.
bool RenderMorse(const core::Tables& tables, std::string_view symbols, const MorseSetup& setup,
                 int sampleRate, std::int64_t leadIn,
                 const std::function<bool(std::span<const float>)>& write,
                 const std::function<void(double)>& progress = {}, platform::AirEffect* band = nullptr);

}  // namespace cli
