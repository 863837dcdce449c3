/*
 * Turns the program's arguments into a CommandLine, using CLI11. The top-level folder, sound and
 * cursor options sit beside the subcommands render, send, stats, decode and learn, and each
 * subcommand binds its options into its own flags struct during the parse. After the parse,
 * ParseCommandLine enforces the rules that CLI11's excludes cannot express and converts each flags
 * struct into the option struct the command reads; range checks are left to the commands. Help and
 * version come back as text to show, and a bad option comes back as a refusal. The file also finds
 * the user folder, fills it on first use, and locates the installed data folder.
 */
#include "app/command_line.h"

#include <sys/stat.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>

#include "core/screen_layout.h"
#include "exams/tests.h"
#include "platform/key_input_choice.h"
#include "progress/plot.h"

namespace trainer {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kProgram = "morse-trainer";
constexpr std::string_view kHelpFile = "MORSECOM.TXT";
// Returned verbatim on -h or --help, in place of CLI11's generated help, so every option added or
// changed below has to be described here by hand as well.
constexpr std::string_view kHelp =
    "Usage: morse-trainer [-C DIR | --user-folder] [--sound SYSTEM] [--device NAME]\n"
    "                     [--cursor]\n"
    "       morse-trainer render [OPTIONS] (-t TEXT | FILE | - | --groups N |\n"
    "                            --koch N | --weak | TRAFFIC) -o OUT\n"
    "       morse-trainer send [OPTIONS] (-t TEXT | FILE | - | --groups N |\n"
    "                          --koch N | --weak | TRAFFIC)\n"
    "       morse-trainer stats [--csv | --json] [--plot FILE] [FILTERS]\n"
    "       morse-trainer learn [--seed S] [--key INPUT] [--sound SYSTEM]\n"
    "                           [--device NAME]\n"
    "       morse-trainer decode (FILE | - | --events FILE | --live)\n"
    "                            [--expect TEXT | --expect-file FILE] [--json]\n"
    "       morse-trainer --help | --version\n"
    "\n"
    "A full-screen Morse code trainer and receiving-test program for a terminal of\n"
    "at least 80 x 25. Settings, practice files and results are kept in the folder\n"
    "it works in: the current one unless an option names another.\n"
    "\n"
    "  -C DIR         work in the folder DIR\n"
    "  --user-folder  work in $XDG_DATA_HOME/morse-trainer (by default\n"
    "                 ~/.local/share/morse-trainer), created on first use with\n"
    "                 copies of the help text and the sample practice files\n"
    "  --sound pulse|alsa|none\n"
    "                 play through PulseAudio (or PipeWire) only, ALSA only, or\n"
    "                 not at all; by default PulseAudio, else ALSA, else silence\n"
    "  --device NAME  the PulseAudio sink or the ALSA device (such as hw:0,0,\n"
    "                 plughw:1); without --sound, tried as both\n"
    "  --cursor       keep the terminal's cursor shown at the focus, for screen\n"
    "                 readers and braille displays\n"
    "  -h, --help     show this help and exit\n"
    "  --version      show the version and exit\n"
    "\n"
    "render writes the Morse of a text to OUT: .wav, .flac, .ogg, .opus or .mp3.\n"
    "send plays it through the sound server. The text is -t TEXT, a practice\n"
    "file (code page 437 or UTF-8), or - for standard input; prosigns as [AR] or\n"
    "by their keys; characters without Morse are left out with a warning.\n"
    "  -w, --wpm N            speed, 5-40 words per minute\n"
    "  -f, --tone HZ          tone, 300-999 Hz\n"
    "  --calibration N        the trainer's calibration, 100-300\n"
    "  --farnsworth N         space characters and words as at N wpm (below -w)\n"
    "  --rate HZ              render only: samples per second (48000)\n"
    "  --lead-in SECONDS      render only: silence before the first tone (0.5)\n"
    "  --groups N             instead of a text, N random groups of five (1-999)\n"
    "  --family A|O|N|I       their symbols: alphanumeric, letters, figures, or\n"
    "                         all with prosigns (I, the default)\n"
    "  --koch N               instead of a text, groups of Koch lesson N (1-46):\n"
    "                         its symbols, the newest most often; --groups N\n"
    "                         of them (20)\n"
    "  --weak                 instead of a text, groups weighted towards the\n"
    "                         symbols this folder's practice shows are weak, and\n"
    "                         with --koch N also lesson N's\n"
    "  --seed S               draw the same groups again\n"
    "  --key FILE             write the groups sent, to score the copies by, in\n"
    "                         numbered rows of ten\n"
    "  --calls N, --qso N, --contest N\n"
    "                         TRAFFIC instead of a text: N callsigns (1-999),\n"
    "                         N rag-chew QSOs (1-99) or N contest exchanges\n"
    "                         (1-999), with a key and a seed as for groups\n"
    "  --paris                time by the PARIS standard: dits of 1200/wpm ms,\n"
    "                         7 dits between words; not with --calibration\n"
    "  --rise MS              the keying's 10-90 % rise and fall time, 1-10 ms\n"
    "  --jitter F             a hand's fist: every tone and gap off by a Gaussian\n"
    "                         amount of sd F dits (0-0.5), drawn from the seed\n"
    "  --weight R             dahs of R dits (2-4.5; 3)\n"
    "  --sound, --device      as above; send fails when the device does not open\n"
    "Band conditions, all off unless given, drawn from --seed (one is drawn and\n"
    "named when none is given), so the same seed gives the same sound:\n"
    "  --snr DB               noise, the tone DB over it in the band (-20 to 40)\n"
    "  --bandwidth HZ         the band around the tone (200-3000 Hz, default 500)\n"
    "  --qsb HZ               fading of the signal, 0.05-1 Hz fading bandwidth\n"
    "  --flutter HZ           fast auroral fading, 3-30 Hz\n"
    "  --qrm N                N other stations in the band (1-9)\n"
    "  --qrn RATE             static crashes, RATE a second on average (0.1-20)\n"
    "  send plays them live: the band swells in before the text, fades out after.\n"
    "Unset values come from MORSE.DTA in the folder, else the trainer's defaults.\n"
    "\n"
    "Every checked pass, group check and receiving test is recorded, symbol by\n"
    "symbol, in progress.sqlite in the folder. stats prints what it holds: per\n"
    "symbol the positions sent, the accuracy at the first try, the most frequent\n"
    "wrong answer and the median response time; the most frequent confusions; and\n"
    "the accuracy per day over the last 60 days.\n"
    "  --csv                  one row per symbol: symbol,sent,correct,wrong,\n"
    "                         accuracy,confused_with,median_response_ms\n"
    "  --json                 the sessions, symbols, confusions and days as JSON\n"
    "  --plot FILE            a printable page of accuracy per day and per symbol,\n"
    "                         FILE ending in .png, .svg or .pdf\n"
    "  --since YYYY-MM-DD     only sessions from that day on\n"
    "  --mode MODE            only type-and-listen, random-groups, file-practice,\n"
    "                         group-check, test, koch, weak or callsign; or send:\n"
    "                         learn's sending practice instead, per symbol the\n"
    "                         accuracy and the timing in dits\n"
    "  --candidate NAME       only the tests of that candidate\n"
    "\n"
    "learn is a full-screen course in the trainer's look: the Koch course (groups\n"
    "of five from one more symbol each lesson, the next lesson opening at 90 %\n"
    "over 100 symbols), a drill of single symbols weighted towards those often\n"
    "missed or answered slowly, the callsign ladder, sending practice judged\n"
    "against the line asked for, and the progress screen.\n"
    "Its speeds are PARIS speeds, with Farnsworth spacing; its settings and the\n"
    "lesson history are kept in progress.sqlite, and its sessions are recorded\n"
    "there as koch and weak; sending practice apart, as stats --mode send shows.\n"
    "  --seed S               draw the same groups and symbols again\n"
    "  --key INPUT            the key sending practice reads, kept from then on:\n"
    "                         terminal (paddles on Left/Right Ctrl and [ ], in a\n"
    "                         terminal that reports key releases), evdev:DEVICE\n"
    "                         (an input device; needs the input group),\n"
    "                         serial:PORT (a key on CTS/DSR/DCD; the dialout\n"
    "                         group), midi or midi:PORT (ALSA sequencer); then\n"
    "                         ,straight=KEY or ,dit=KEY,dah=KEY for other keys,\n"
    "                         lines or notes, and ,grab to keep a device's keys\n"
    "                         from the rest of the system; or audio or\n"
    "                         audio:SOURCE, a practice oscillator heard on the\n"
    "                         default or a named sound input (no sidetone)\n"
    "\n"
    "decode reads Morse from a sound file (any format render writes), from - for\n"
    "standard input, or from a file of key events, one a line: \"<ms> down\" or\n"
    "\"<ms> up\" (milliseconds from the start). It finds the tone (300-1200 Hz)\n"
    "and follows the speed (5-60 wpm) by itself, and prints the text, prosigns\n"
    "as [AR]. Given the text that was meant, it reports the errors, the speed,\n"
    "the dah/dit ratio and the gaps in dits with their spread, per character and\n"
    "overall, and the worst characters. Exit status 1 when the input holds no\n"
    "Morse or cannot be read.\n"
    "  --events FILE          key events instead of sound (- for standard input)\n"
    "  --live                 listen to the default capture device (a microphone\n"
    "                         or a line input with a practice oscillator) through\n"
    "                         PulseAudio or PipeWire, the text printed as it comes,\n"
    "                         until Ctrl+C\n"
    "  --expect TEXT          the text that was meant to be sent\n"
    "  --expect-file FILE     the same, from a file\n"
    "  --json                 the whole report as JSON\n"
    "\n"
    "Exit status: 0 when ended from the menus or when done; 1 after an abort,\n"
    "when the terminal cannot be used, without a sound device for send, or when\n"
    "decode finds no Morse;\n"
    "2 for a bad option; 128 and the signal's number when send or render is\n"
    "stopped by Ctrl+C (130), SIGTERM (143) or SIGHUP (129).\n"
    "See morse-trainer(1).\n";

// --sound's words, in the order its refusal lists them.
const std::vector<std::pair<std::string, platform::SoundSystem>> kSoundSystems{
    {"pulse", platform::SoundSystem::kPulse},
    {"alsa", platform::SoundSystem::kAlsa},
    {"none", platform::SoundSystem::kNone},
};

// The options render and send share, as given on the command line.
struct MorseFlags {
  // CLI11 fills these plain values only when an option appears; otherwise they keep their zero or
  // empty default. The matching Option pointer's count() is what tells an explicit 0 apart from an
  // absent option.
  int wpm = 0;
  int tone = 0;
  int calibration = 0;
  int farnsworth = 0;
  int groups = 0;
  int koch = 0;
  bool weak = false;
  std::uint64_t seed = 0;
  std::string family;
  std::string text;
  std::string input;
  std::string key;
  double snr = 0;
  double bandwidth = 0;
  double qsb = 0;
  double flutter = 0;
  int qrm = 0;
  double qrn = 0;
  // Stored by AddMorseOptions so that MorseOptionsFrom can ask count() after the parse. --weak,
  // --key and input have no pointer here, because false or empty already means not given for them.
  CLI::Option* snrOption = nullptr;
  CLI::Option* bandwidthOption = nullptr;
  CLI::Option* qsbOption = nullptr;
  CLI::Option* flutterOption = nullptr;
  CLI::Option* qrmOption = nullptr;
  CLI::Option* qrnOption = nullptr;
  CLI::Option* wpmOption = nullptr;
  CLI::Option* toneOption = nullptr;
  CLI::Option* calibrationOption = nullptr;
  CLI::Option* farnsworthOption = nullptr;
  CLI::Option* groupsOption = nullptr;
  CLI::Option* kochOption = nullptr;
  CLI::Option* seedOption = nullptr;
  CLI::Option* familyOption = nullptr;
  CLI::Option* textOption = nullptr;
  // How it is keyed, and traffic instead of a text.
  std::optional<double> rise;
  // Optional because AddOptional's callback sets them only when the option appears.
  std::optional<double> jitter;
  std::optional<double> weight;
  bool paris = false;
  // Set by whichever of --calls, --qso or --contest was given. These three exclude each other, so
  // at most one kind and count is stored.
  std::optional<std::pair<learning::TrafficKind, int>> traffic;
};

template <typename T>
CLI::Option* AddOptional(CLI::App& command, const std::string& name, std::optional<T>& into) {
  // The callback stores the parsed value only when the option is present, so `into` stays empty
  // otherwise. `into` is captured by reference and must outlive the parse.
  return command.add_option_function<T>(name, [&into](const T& value) { into = value; });
}

// flags.familyOption must already be set, because each traffic option is made to exclude it; this
// is why AddMorseOptions calls this function last.
void AddKeyingOptions(CLI::App& command, MorseFlags& flags) {
  AddOptional(command, "--rise", flags.rise);
  AddOptional(command, "--jitter", flags.jitter);
  AddOptional(command, "--weight", flags.weight);
  command.add_flag("--paris", flags.paris);
  std::vector<CLI::Option*> traffic;
  for (const auto& [name, kind] :
       {std::pair{"--calls", learning::TrafficKind::kCalls}, std::pair{"--qso", learning::TrafficKind::kQso},
        std::pair{"--contest", learning::TrafficKind::kContest}}) {
    // A plain local copy of the kind, so that the lambda captures its own value rather than a name
    // bound into the loop's temporary list.
    const learning::TrafficKind chosen = kind;
    CLI::Option* option = command.add_option_function<int>(name, [&flags, chosen](const int& count) {
      flags.traffic = std::pair{chosen, count};
    });
    // The family chooses a class test's symbols; traffic has its own.
    flags.familyOption->excludes(option);
    // Each traffic option excludes the ones registered before it, so no two of --calls, --qso and
    // --contest may be given together.
    for (CLI::Option* other : traffic) option->excludes(other);
    traffic.push_back(option);
  }
}

// Registers the option set that render and send share, binding every value into `flags`. Both
// subcommands get separate MorseFlags, so their values never mix.
void AddMorseOptions(CLI::App& command, MorseFlags& flags) {
  command.fallthrough();  // -C and --user-folder may come after the command too
  flags.wpmOption = command.add_option("-w,--wpm", flags.wpm);
  flags.toneOption = command.add_option("-f,--tone", flags.tone);
  flags.calibrationOption = command.add_option("--calibration", flags.calibration);
  flags.farnsworthOption = command.add_option("--farnsworth", flags.farnsworth);
  flags.groupsOption = command.add_option("--groups", flags.groups);
  flags.kochOption = command.add_option("--koch", flags.koch);
  CLI::Option* weakOption = command.add_flag("--weak", flags.weak);
  flags.seedOption = command.add_option("--seed", flags.seed);
  // The family chooses a class test's symbols; a lesson or the statistics
  // choose these.
  flags.familyOption =
      command.add_option("--family", flags.family)->excludes(flags.kochOption)->excludes(weakOption);
  flags.textOption = command.add_option("-t,--text", flags.text);
  command.add_option("--key", flags.key);
  command.add_option("input", flags.input);
  flags.snrOption = command.add_option("--snr", flags.snr);
  flags.bandwidthOption = command.add_option("--bandwidth", flags.bandwidth);
  flags.qsbOption = command.add_option("--qsb", flags.qsb);
  flags.flutterOption = command.add_option("--flutter", flags.flutter);
  flags.qrmOption = command.add_option("--qrm", flags.qrm);
  flags.qrnOption = command.add_option("--qrn", flags.qrn);
  AddKeyingOptions(command, flags);
}

// Yields the value only if its option appeared at least once. For example, --wpm 0 gives an
// optional holding 0, which the command's range check then refuses, while no --wpm at all gives
// nullopt.
template <typename Value>
std::optional<Value> Given(const CLI::Option* option, Value value) {
  return option->count() > 0 ? std::optional<Value>(value) : std::nullopt;
}

// The values of the options that were given; their ranges are checked where
// the commands run, in the same words however they are called.
cli::MorseOptions MorseOptionsFrom(const MorseFlags& flags) {
  cli::MorseOptions morse;
  morse.wpm = Given(flags.wpmOption, flags.wpm);
  morse.toneHz = Given(flags.toneOption, flags.tone);
  morse.calibration = Given(flags.calibrationOption, flags.calibration);
  morse.farnsworthWpm = Given(flags.farnsworthOption, flags.farnsworth);
  morse.groups = Given(flags.groupsOption, flags.groups);
  morse.kochLesson = Given(flags.kochOption, flags.koch);
  morse.weak = flags.weak;
  // Assigned only when given, so an absent --seed leaves MorseOptions' own default untouched.
  if (flags.seedOption->count() > 0) morse.seed = flags.seed;
  if (flags.familyOption->count() > 0) {
    // Only a one-letter family is looked up, upper-cased first so that "o" and "O" both work. A
    // longer or empty word gives nullopt even though --family was given.
    morse.family = flags.family.size() == 1
                       ? exams::FamilyOfLetter(static_cast<char>(std::toupper(flags.family[0])))
                       : std::nullopt;
  }
  if (flags.textOption->count() > 0) morse.text = flags.text;
  // Passed through as strings; an empty string means the option was absent.
  morse.keyFile = flags.key;
  morse.input = flags.input;
  morse.snrDb = Given(flags.snrOption, flags.snr);
  morse.bandwidthHz = Given(flags.bandwidthOption, flags.bandwidth);
  morse.qsbHz = Given(flags.qsbOption, flags.qsb);
  morse.flutterHz = Given(flags.flutterOption, flags.flutter);
  morse.qrmStations = Given(flags.qrmOption, flags.qrm);
  morse.qrnPerSecond = Given(flags.qrnOption, flags.qrn);
  morse.riseMs = flags.rise;
  morse.jitter = flags.jitter;
  morse.weight = flags.weight;
  morse.paris = flags.paris;
  // Split into kind and count, and set only when one traffic option was given.
  if (flags.traffic) {
    morse.traffic = flags.traffic->first;
    morse.trafficCount = flags.traffic->second;
  }
  return morse;
}

// Asks the caller to print `text` and stop; used for --help and --version.
CommandLine ShowText(std::string text) {
  CommandLine result;
  result.action = CommandLine::Action::kShowText;
  result.text = std::move(text);
  return result;
}

struct DecodeFlags {
  std::string input;
  std::string events;
  std::string expect;
  std::string expectFile;
  bool json = false;
  bool live = false;
  // Kept so that an explicit --expect "" still counts as given (see DecodeOptionsFrom).
  CLI::Option* expectOption = nullptr;
};

void AddDecodeOptions(CLI::App& command, DecodeFlags& flags) {
  // With fallthrough, -C, --user-folder, --sound and --device may follow decode. DecodeCommand
  // refuses the two sound options.
  command.fallthrough();
  command.add_option("--events", flags.events);
  flags.expectOption = command.add_option("--expect", flags.expect);
  command.add_option("--expect-file", flags.expectFile);
  command.add_flag("--json", flags.json);
  command.add_flag("--live", flags.live);
  command.add_option("input", flags.input);
}

cli::DecodeOptions DecodeOptionsFrom(const DecodeFlags& flags) {
  cli::DecodeOptions decode;
  decode.input = flags.input;
  decode.events = flags.events;
  // Tested by count rather than by emptiness, so an empty expected text given on purpose still
  // reaches the decoder as an expectation.
  if (flags.expectOption->count() > 0) decode.expect = flags.expect;
  decode.expectFile = flags.expectFile;
  decode.json = flags.json;
  decode.live = flags.live;
  return decode;
}

struct StatsFlags {
  bool csv = false;
  bool json = false;
  std::string plot;
  std::string since;
  std::string mode;
  std::string candidate;
  CLI::Option* candidateOption = nullptr;
};

// Registers stats' options. --csv and --json exclude each other, so at most one output format is
// chosen.
void AddStatsOptions(CLI::App& command, StatsFlags& flags) {
  command.fallthrough();
  CLI::Option* csv = command.add_flag("--csv", flags.csv);
  CLI::Option* json = command.add_flag("--json", flags.json);
  csv->excludes(json);
  command.add_option("--plot", flags.plot);
  command.add_option("--since", flags.since);
  command.add_option("--mode", flags.mode);
  flags.candidateOption = command.add_option("--candidate", flags.candidate);
}

// The stats options, or why they are refused.
std::string StatsOptionsFrom(const StatsFlags& flags, progress::StatsOptions& stats) {
  using Format = progress::StatsOptions::Format;
  // --csv is tested first, but the exclusion above means at most one of the two can be set, so the
  // order never decides between them.
  stats.format = flags.csv ? Format::kCsv : (flags.json ? Format::kJson : Format::kText);
  stats.plot = flags.plot;
  // PlotFormatOf decides by the file's ending. For example, "a.jpg" is refused, while an empty
  // --plot means no chart.
  if (!flags.plot.empty() && !progress::PlotFormatOf(flags.plot)) {
    return "--plot: \"" + flags.plot + "\" does not end in .png, .svg or .pdf";
  }
  if (!flags.since.empty() && !progress::IsDay(flags.since)) {
    return "--since: \"" + flags.since + "\" is not a date YYYY-MM-DD";
  }
  // Stored as given; IsDay has already accepted any non-empty value, and an empty one means no
  // filter.
  stats.filter.since = flags.since;
  if (!flags.mode.empty()) {
    const auto& modes = progress::SessionModes();
    if (std::find(modes.begin(), modes.end(), flags.mode) == modes.end()) {
      std::string names;
      // Builds the list of valid modes shown in the refusal, joined by ", " with no separator
      // before the first name.
      for (const std::string_view name : modes) names += (names.empty() ? "" : ", ") + std::string(name);
      return "--mode: \"" + flags.mode + "\" is none of " + names;
    }
  }
  stats.filter.mode = flags.mode;
  // Runs after the mode has been found valid. Sending practice has neither a chart nor candidates,
  // so either option is refused together with it.
  if (flags.mode == progress::kSendingMode) {
    if (!flags.plot.empty()) return "--plot: there is no chart of sending practice (--mode send)";
    // An error return leaves `stats` partly filled. StatsCommand never uses it then, because it
    // returns the refusal instead.
    if (flags.candidateOption->count() > 0)
      return "--candidate: sending practice has no candidates (--mode send)";
  }
  // Tested by count, so --candidate "" still sets a filter.
  if (flags.candidateOption->count() > 0) stats.filter.candidate = flags.candidate;
  return {};
}

// learn --key: one of the forms of platform::ParseKeyInput.
CLI::Validator KeyInputValidator() {
  return CLI::Validator(
      [](const std::string& key) {
        // CLI11 treats an empty string as accepted and any other string as the error message. The
        // forms listed come from platform::kKeyInputForms, so the message follows whatever the
        // parser accepts.
        return platform::ParseKeyInput(key)
                   ? std::string()
                   : "\"" + key + "\" is none of " + std::string(platform::kKeyInputForms);
      },
      "INPUT");
}

CommandLine Refuse(const std::string& why) {
  CommandLine result;
  result.action = CommandLine::Action::kRefuse;
  // For example, Refuse("no folder \"x\"") gives: morse-trainer: no folder "x" (see morse-trainer
  // --help).
  result.text = std::string(kProgram) + ": " + why + " (see " + std::string(kProgram) + " --help)";
  return result;
}

// stats plays nothing, so the sound options that fall through to it are refused.
CommandLine StatsCommand(CommandLine result, const StatsFlags& flags, bool soundGiven) {
  // soundGiven counts the top-level options, which include any given after stats, since
  // fallthrough hands them up.
  if (soundGiven) return Refuse("stats plays nothing: --sound and --device are for playing");
  result.command = CommandLine::Command::kStats;
  // StatsOptionsFrom returns an empty string on success or the reason for the refusal.
  const std::string why = StatsOptionsFrom(flags, result.stats);
  return why.empty() ? result : Refuse(why);
}

// decode plays nothing either; --live records from the default source.
CommandLine DecodeCommand(CommandLine result, const DecodeFlags& flags, bool soundGiven) {
  // Same rule as for stats: any --sound or --device is refused before the decode flags are read.
  if (soundGiven) return Refuse("decode plays nothing: --sound and --device are for playing");
  result.command = CommandLine::Command::kDecode;
  result.decode = DecodeOptionsFrom(flags);
  return result;
}

// -C names a folder that is there, or is not given.
bool FolderUsable(const CLI::Option* option, const std::string& folder) {
  std::error_code error;
  // Passes when -C was not given. The error_code overload makes an unreadable or missing path give
  // false instead of throwing.
  return option->count() == 0 || (!folder.empty() && fs::is_directory(folder, error));
}

// The data folder is recognized by its copy of MORSECOM.TXT. The error_code overload turns access
// errors into false.
bool HasHelpFile(const fs::path& dir) {
  std::error_code error;
  return fs::is_regular_file(dir / kHelpFile, error);
}

}  // namespace

// args[0] must be the program name, because CLI11's parse(argc, argv) skips the first element. On
// success, at most one subcommand decides `command`, and kTrainer stays when none was given.
CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  // The description is left empty because kHelp replaces CLI11's help output.
  CLI::App cli{"", std::string(kProgram)};
  cli.set_version_flag("--version", std::string(kProgram) + " " + std::string(core::ProgramVersion()),
                       "Print the version and exit");
  std::string folder;
  bool userFolder = false;
  // The help text is kHelp; the descriptions here are never shown.
  CLI::Option* folderOption = cli.add_option("-C", folder)->type_name("DIR");
  CLI::Option* userOption = cli.add_flag("--user-folder", userFolder);
  // Only one of -C and --user-folder may choose the folder.
  folderOption->excludes(userOption);
  std::string soundName;
  std::string device;
  // Only the three words in kSoundSystems pass the check; after the parse, the matching system is
  // looked up again by name.
  CLI::Option* soundOption = cli.add_option("--sound", soundName)->check(CLI::IsMember(kSoundSystems));
  CLI::Option* deviceOption = cli.add_option("--device", device);
  bool cursor = false;
  cli.add_flag("--cursor", cursor);
  // Zero subcommands is allowed and means the full-screen trainer; more than one is a parse error.
  cli.require_subcommand(0, 1);
  MorseFlags renderFlags;
  MorseFlags sendFlags;
  CLI::App* render = cli.add_subcommand("render");
  AddMorseOptions(*render, renderFlags);
  std::string output;
  render->add_option("-o,--output", output);
  int rate = 48000;
  render->add_option("--rate", rate);
  // Starts at MorseOptions' default, so that an absent --lead-in keeps it when copied into the
  // result below.
  double leadIn = cli::MorseOptions{}.leadInSeconds;
  render->add_option("--lead-in", leadIn);
  CLI::App* send = cli.add_subcommand("send");
  AddMorseOptions(*send, sendFlags);
  StatsFlags statsFlags;
  CLI::App* stats = cli.add_subcommand("stats");
  AddStatsOptions(*stats, statsFlags);
  DecodeFlags decodeFlags;
  CLI::App* decode = cli.add_subcommand("decode");
  AddDecodeOptions(*decode, decodeFlags);
  CLI::App* learn = cli.add_subcommand("learn");
  learn->fallthrough();
  // Optional because the callback sets it only when the option appears; learn's --seed is kept
  // apart from render's and send's.
  std::optional<std::uint64_t> learnSeed;
  learn->add_option_function<std::uint64_t>("--seed",
                                            [&learnSeed](const std::uint64_t& seed) { learnSeed = seed; });
  std::optional<std::string> learnKey;
  learn->add_option_function<std::string>("--key", [&learnKey](const std::string& key) { learnKey = key; })
      ->check(KeyInputValidator());
  // Set by the parse, so that the choice below stays one assignment.
  CommandLine::Command chosen = CommandLine::Command::kTrainer;
  // Runs only when learn is on the command line. The decision is recorded here, since learn has no
  // flags struct to ask afterwards.
  learn->callback([&chosen] { chosen = CommandLine::Command::kLearn; });

  // The pointers point into the strings of `args`, which outlives the parse.
  std::vector<const char*> argv;
  argv.reserve(args.size());
  for (const std::string& arg : args) argv.push_back(arg.c_str());
  try {
    cli.parse(static_cast<int>(argv.size()), argv.data());
  } catch (const CLI::CallForHelp&) {
    return ShowText(std::string(kHelp));
  } catch (const CLI::CallForVersion& version) {
    // The exception's text is the version string set at construction: the program name and
    // core::ProgramVersion().
    return ShowText(std::string(version.what()) + "\n");
  } catch (const CLI::ParseError& error) {
    return Refuse(error.what());
  }

  // Checked after the parse, so a missing -C folder is refused even when help or version were not
  // asked for.
  if (!FolderUsable(folderOption, folder)) return Refuse("no folder \"" + folder + "\"");
  CommandLine result;
  result.folder = folder;
  result.userFolder = userFolder;
  result.cursor = cursor;
  result.command = chosen;
  result.learnSeed = learnSeed;
  result.keyInput = learnKey;
  // stats and decode are settled before the sound block, since they refuse any sound option with
  // their own wording.
  if (stats->parsed())
    return StatsCommand(result, statsFlags, soundOption->count() + deviceOption->count() > 0);
  if (decode->parsed())
    return DecodeCommand(result, decodeFlags, soundOption->count() + deviceOption->count() > 0);
  // From here on, any sound option belongs to send, learn or the bare trainer; render is refused
  // below.
  if (soundOption->count() > 0 || deviceOption->count() > 0) {
    // Fall-through hands these up from render too, which plays nothing.
    if (render->parsed()) return Refuse("render writes a file: --sound and --device are for playing");
    // An explicit --device "" is refused rather than taken as the default device.
    if (deviceOption->count() > 0 && device.empty()) return Refuse("--device needs a name");
    // IsMember has already accepted soundName, so exactly one entry matches. Without --sound, the
    // CommandLine's default system stays.
    if (soundOption->count() > 0) {
      for (const auto& [name, system] : kSoundSystems) {
        if (name == soundName) result.sound.system = system;
      }
    }
    // Only refused when the system is kNone and a device was named.
    if (result.sound.system == platform::SoundSystem::kNone && deviceOption->count() > 0) {
      return Refuse("--device cannot be used with --sound none");
    }
    result.sound.device = device;
  }
  // render and send replace the command chosen so far; learn and the trainer keep it.
  if (render->parsed()) {
    result.command = CommandLine::Command::kRender;
    result.morse = MorseOptionsFrom(renderFlags);
    result.morse.output = output;
    result.morse.sampleRate = rate;
    result.morse.leadInSeconds = leadIn;
  } else if (send->parsed()) {
    result.command = CommandLine::Command::kSend;
    result.morse = MorseOptionsFrom(sendFlags);
  }
  return result;
}

// For example, XDG_DATA_HOME=/d gives /d/morse-trainer. If it is unset or relative and HOME=/h,
// the result is /h/.local/share/morse-trainer. With neither usable, the result is an empty path,
// which the caller has to handle.
fs::path UserFolderPath(const char* xdgDataHome, const char* home) {
  // Relative values are ignored, as the base-directory convention asks.
  if (xdgDataHome != nullptr && fs::path(xdgDataHome).is_absolute()) {
    // kProgram is used as the folder's own name.
    return fs::path(xdgDataHome) / kProgram;
  }
  if (home != nullptr && fs::path(home).is_absolute()) return fs::path(home) / ".local/share" / kProgram;
  return {};
}

// An existing folder is left alone, so samples are copied only when the folder is first created.
// Failing to create a folder throws filesystem_error; failing to copy never does.
void PrepareUserFolder(const fs::path& folder, const fs::path& dataDir) {
  if (fs::is_directory(folder)) return;
  // The folders above it as any program makes them; the folder itself
  // owner-only, since it holds the results and the examiner file.
  if (folder.has_parent_path()) fs::create_directories(folder.parent_path());
  // EEXIST is tolerated, so a folder created between the check above and this call does not stop
  // the program. errno is read at once, before any other call can change it.
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    throw fs::filesystem_error("cannot create folder", folder,
                               std::error_code(errno, std::generic_category()));
  // Missing samples are no reason to stop: the trainer runs without them and
  // still finds the installed help text.
  std::error_code error;
  // With the error_code overload, a missing or unreadable dataDir yields no entries instead of
  // throwing.
  for (const fs::directory_entry& entry : fs::directory_iterator(dataDir, error)) {
    // Only plain files are copied; subfolders and entries whose type cannot be read are skipped.
    if (!entry.is_regular_file(error)) continue;
    // skip_existing keeps any file already in the folder, and a failed copy is ignored, so the
    // loop goes on with the rest.
    fs::copy_file(entry.path(), folder / entry.path().filename(), fs::copy_options::skip_existing, error);
  }
}

// Prefers an installed share folder relative to the executable over the compiled-in path. For
// example, /opt/x/bin/morse-trainer leads to /opt/x/share/morse-trainer if that folder holds
// MORSECOM.TXT.
fs::path FindDataDir(const fs::path& executable, const fs::path& compiled) {
  if (!executable.empty()) {
    // Two levels up from the executable's path: the file name's folder (bin), then the folder
    // above it.
    const fs::path beside = executable.parent_path().parent_path() / "share" / kProgram;
    if (HasHelpFile(beside)) return beside;
  }
  // Also reached when `executable` is empty; the compiled-in path is returned without checking
  // that it holds the help file.
  return compiled;
}

}  // namespace trainer
