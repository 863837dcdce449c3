/*
 * Tests the command-line parser and the folder helpers beside it. ParseCommandLine takes the whole
 * argument vector, program name first, and returns a CommandLine: its action says whether to run,
 * print text or refuse, and its command and option groups (morse, decode, stats, sound, learn
 * seed, key input) carry the parsed values. Each case prepends the program name and checks the
 * action before any field. Refusals must be one line that starts with the program name and a
 * colon. The TempFolder fixture gives the tests that touch files a fresh directory and deletes it
 * afterwards; UserFolderPath is tested as a pure function of the two environment values passed to
 * it.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "learning/koch.h"

namespace {

namespace fs = std::filesystem;
using trainer::CommandLine;
using trainer::ParseCommandLine;

// A fresh folder under the system's temporary folder, removed afterwards.
class TempFolder : public testing::Test {
 protected:
  // mkdtemp replaces the trailing six X's in place and creates the directory, returning null on
  // failure; root then stays empty, which is why each test that uses it asserts it is non-empty
  // before building paths from it.
  TempFolder() {
    // The pattern is held in a std::string because mkdtemp writes into its buffer, and data() on a
    // non-const string is writable.
    std::string pattern = (fs::temp_directory_path() / "morse-cli-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr) root = pattern;
  }
  // The error_code overload of remove_all reports a failure instead of throwing, so cleanup cannot
  // throw out of the destructor; nothing is removed when creation failed.
  ~TempFolder() override {
    std::error_code error;
    if (!root.empty()) fs::remove_all(root, error);
  }
  // Missing parent folders are made first, so a nested data file can be written in one call; the
  // stream is a temporary, so the file is flushed and closed at the end of the statement, before
  // anything reads it.
  static void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
  // Returns the file's bytes unchanged; a missing file gives an empty string, since the failed
  // stream's iterator equals the end iterator at once.
  static std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  // Empty when the temporary folder could not be made.
  fs::path root;
};

using CommandLineTest = TempFolder;

// -C is accepted with its value as the next argument or glued to it ("-C" + dir), and
// --user-folder and --cursor combine; with no arguments the folder stays empty and both flags
// false.
TEST_F(CommandLineTest, OptionsThatRun) {
  ASSERT_FALSE(root.empty());
  const std::string dir = root.string();
  struct Case {
    std::vector<std::string> args;
    fs::path folder;
    bool userFolder;
    bool cursor;
  };
  const Case cases[] = {
      {{}, {}, false, false},
      {{"-C", dir}, dir, false, false},
      {{"-C" + dir}, dir, false, false},
      {{"--user-folder"}, {}, true, false},
      {{"--cursor"}, {}, false, true},
      {{"--user-folder", "--cursor"}, {}, true, true},
  };
  // The program name comes first because the parser is given the whole argument vector; the trace
  // labels every failure below with the case's arguments, and result.text is streamed so a refusal
  // shows its message.
  for (const Case& c : cases) {
    std::vector<std::string> args{"morse-trainer"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CommandLine result = ParseCommandLine(args);
    SCOPED_TRACE(testing::PrintToString(c.args));
    EXPECT_EQ(result.action, CommandLine::Action::kRun) << result.text;
    EXPECT_EQ(result.folder, c.folder);
    EXPECT_EQ(result.userFolder, c.userFolder);
    EXPECT_EQ(result.cursor, c.cursor);
  }
}

// Help is checked by substring, so its layout may change while every listed option must still be
// named; -h must give exactly the same text as --help.
TEST_F(CommandLineTest, HelpAndVersionAreTextForStandardOutput) {
  const CommandLine help = ParseCommandLine({"morse-trainer", "--help"});
  EXPECT_EQ(help.action, CommandLine::Action::kShowText);
  EXPECT_NE(help.text.find("-C DIR"), std::string::npos) << help.text;
  EXPECT_NE(help.text.find("--user-folder"), std::string::npos) << help.text;
  EXPECT_NE(help.text.find("--version"), std::string::npos) << help.text;
  EXPECT_NE(help.text.find("--cursor"), std::string::npos) << help.text;
  EXPECT_NE(help.text.find("--lead-in SECONDS"), std::string::npos) << help.text;
  for (const char* keying : {"--rise MS", "--jitter F", "--weight R", "--paris", "--qso N", "--contest N"}) {
    EXPECT_NE(help.text.find(keying), std::string::npos) << keying;
  }
  EXPECT_EQ(ParseCommandLine({"morse-trainer", "-h"}).text, help.text);

  // Help wins over a mistake after it, as the user asked for it first.
  EXPECT_EQ(ParseCommandLine({"morse-trainer", "--help", "-C", "/nowhere"}).action,
            CommandLine::Action::kShowText);

  // The version text ends in a newline because it is meant to be written to standard output as it
  // stands.
  const CommandLine version = ParseCommandLine({"morse-trainer", "--version"});
  EXPECT_EQ(version.action, CommandLine::Action::kShowText);
  EXPECT_EQ(version.text, "morse-trainer 3.0\n");  // the title screen's "Version 3.0"
}

// Every case must be refused with a message that names the offending argument: an empty -C value
// is shown as a pair of quotes, a path that is a plain file is refused like a missing one, and -C
// and --user-folder exclude each other in either order, the message naming whichever came second.
TEST_F(CommandLineTest, BadOptionsAreRefusedInOneLine) {
  ASSERT_FALSE(root.empty());
  const std::string dir = root.string();
  // A regular file, so -C gets a path that exists but is not a folder.
  Write(root / "plain-file", "x");
  struct Case {
    std::vector<std::string> args;
    std::string mentions;
  };
  const Case cases[] = {
      {{"--bogus"}, "--bogus"},
      {{"-x"}, "-x"},
      {{"practice"}, "practice"},
      {{"-C"}, "-C"},
      {{"-C", ""}, "\"\""},
      {{"-C", dir + "/missing"}, dir + "/missing"},
      {{"-C", dir + "/plain-file"}, "plain-file"},
      {{"-C", dir, "--user-folder"}, "--user-folder"},
      {{"--user-folder", "-C", dir}, "-C"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"morse-trainer"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const CommandLine result = ParseCommandLine(args);
    SCOPED_TRACE(testing::PrintToString(c.args));
    EXPECT_EQ(result.action, CommandLine::Action::kRefuse);
    // rfind from position 0 can only match at index 0, so this is a starts-with check; the next
    // check keeps the message to one line.
    EXPECT_EQ(result.text.rfind("morse-trainer: ", 0), 0U) << result.text;
    EXPECT_NE(result.text.find(c.mentions), std::string::npos) << result.text;
    EXPECT_EQ(result.text.find('\n'), std::string::npos) << result.text;
  }
}

// The sub-commands take the Morse options; -C works before or after them, and
// values are passed on as given (their ranges are checked where they run).
TEST_F(CommandLineTest, RenderAndSendTakeTheirOptions) {
  ASSERT_FALSE(root.empty());
  const std::string dir = root.string();
  // Every Morse option is given to render, with -C after the sub-command; numbers come back as
  // numbers, the text and output name as given, and no input file is set.
  const CommandLine render = ParseCommandLine({"morse-trainer", "render", "-w", "25", "--farnsworth", "12",
                                               "-f", "700", "--calibration", "142", "--rate", "44100", "-t",
                                               "cq de", "-o", "out.flac", "-C", dir});
  ASSERT_EQ(render.action, CommandLine::Action::kRun) << render.text;
  EXPECT_EQ(render.command, CommandLine::Command::kRender);
  EXPECT_EQ(render.folder, dir);
  EXPECT_EQ(render.morse.wpm, 25);
  EXPECT_EQ(render.morse.farnsworthWpm, 12);
  EXPECT_EQ(render.morse.toneHz, 700);
  EXPECT_EQ(render.morse.calibration, 142);
  EXPECT_EQ(render.morse.sampleRate, 44100);
  EXPECT_EQ(render.morse.text, "cq de");
  EXPECT_EQ(render.morse.output, "out.flac");
  EXPECT_TRUE(render.morse.input.empty());
  // Without --lead-in a render gets 0.5 s; the next two checks show that 0 and 2.5 are taken
  // exactly as given.
  EXPECT_EQ(render.morse.leadInSeconds, 0.5) << "the default lead-in";
  EXPECT_EQ(ParseCommandLine({"morse-trainer", "render", "--lead-in", "0", "-t", "e", "-o", "e.wav"})
                .morse.leadInSeconds,
            0.0);
  EXPECT_EQ(ParseCommandLine({"morse-trainer", "render", "--lead-in", "2.5", "-t", "e", "-o", "e.wav"})
                .morse.leadInSeconds,
            2.5);

  // Here -C precedes the sub-command and still sets the folder; the one-letter family o maps to
  // kLetters, and an option not given, such as the speed, stays an empty optional.
  const CommandLine send = ParseCommandLine({"morse-trainer", "-C", dir, "send", "--groups", "20", "--family",
                                             "o", "--seed", "99", "--key", "k.txt"});
  ASSERT_EQ(send.action, CommandLine::Action::kRun) << send.text;
  EXPECT_EQ(send.command, CommandLine::Command::kSend);
  EXPECT_EQ(send.folder, dir);
  EXPECT_EQ(send.morse.groups, 20);
  EXPECT_EQ(send.morse.family, exams::Family::kLetters);
  EXPECT_EQ(send.morse.seed, 99u);
  EXPECT_EQ(send.morse.keyFile, "k.txt");
  EXPECT_FALSE(send.morse.wpm.has_value()) << "unset: from MORSE.DTA or the defaults";

  // A family that is not one letter of the four is left for the command to refuse in its own words.
  for (const char* family : {"x", "ao", ""}) {
    // Each of these is parsed without refusal, leaving the family empty.
    const CommandLine odd = ParseCommandLine({"morse-trainer", "send", "--groups", "5", "--family", family});
    EXPECT_EQ(odd.morse.family, std::nullopt) << family;
  }

  // A lone "-" is kept as the input name instead of being read as an option.
  const CommandLine stdinText = ParseCommandLine({"morse-trainer", "send", "-"});
  EXPECT_EQ(stdinText.morse.input, "-");
  EXPECT_EQ(ParseCommandLine({"morse-trainer"}).command, CommandLine::Command::kTrainer);

  // send refuses the file options -o and --lead-in, non-numeric values are refused, render takes
  // at most one input file, and an unknown sub-command is refused.
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
           {"morse-trainer", "send", "-o", "x.wav", "-t", "e"},     // send writes no file
           {"morse-trainer", "send", "--lead-in", "1", "-t", "e"},  // nor has a file's lead-in
           {"morse-trainer", "render", "--lead-in", "soon"},
           {"morse-trainer", "render", "--wpm", "fast"},
           {"morse-trainer", "render", "a.txt", "b.txt"},
           {"morse-trainer", "play"},
       }) {
    EXPECT_EQ(ParseCommandLine(bad).action, CommandLine::Action::kRefuse) << testing::PrintToString(bad);
  }
}

// Both commands take the band conditions; none is set unless given, and a
// negative SNR is a value, not an option.
TEST_F(CommandLineTest, RenderAndSendTakeTheBandConditions) {
  // For render all six conditions parse; send gets the same arguments, and the loop expects its
  // refusal, since they include -o. A negative number after --snr is taken as its value, not as an
  // option.
  for (const char* command : {"render", "send"}) {
    const CommandLine given =
        ParseCommandLine({"morse-trainer", command, "--snr", "-5", "--bandwidth", "800", "--qsb", "0.3",
                          "--flutter", "12", "--qrm", "3", "--qrn", "1.5", "-t", "cq", "-o", "x.wav"});
    if (std::string(command) == "send") {
      EXPECT_EQ(given.action, CommandLine::Action::kRefuse) << "send writes no file";
      continue;
    }
    ASSERT_EQ(given.action, CommandLine::Action::kRun) << given.text;
    EXPECT_EQ(given.morse.snrDb, -5.0);
    EXPECT_EQ(given.morse.bandwidthHz, 800.0);
    EXPECT_EQ(given.morse.qsbHz, 0.3);
    EXPECT_EQ(given.morse.flutterHz, 12.0);
    EXPECT_EQ(given.morse.qrmStations, 3);
    EXPECT_EQ(given.morse.qrnPerSecond, 1.5);
  }
  // Without a file option send takes the conditions too, including a negative SNR.
  const CommandLine send =
      ParseCommandLine({"morse-trainer", "send", "--qrm", "2", "--snr", "-12", "-t", "e"});
  ASSERT_EQ(send.action, CommandLine::Action::kRun) << send.text;
  EXPECT_EQ(send.morse.qrmStations, 2);
  EXPECT_EQ(send.morse.snrDb, -12.0);
  // Each condition is an optional that stays empty unless given; a non-numeric --qrm is refused.
  const CommandLine none = ParseCommandLine({"morse-trainer", "render", "-t", "e", "-o", "e.wav"});
  EXPECT_FALSE(none.morse.snrDb || none.morse.bandwidthHz || none.morse.qsbHz || none.morse.flutterHz ||
               none.morse.qrmStations || none.morse.qrnPerSecond);
  EXPECT_EQ(ParseCommandLine({"morse-trainer", "render", "--qrm", "many", "-t", "e", "-o", "e.wav"}).action,
            CommandLine::Action::kRefuse);
}

// decode takes an input file or --events, the expected text either inline or from a file, and
// --json; expect stays empty when only --expect-file is given, and --sound is refused for decode.
TEST_F(CommandLineTest, DecodeTakesItsOptions) {
  const CommandLine file =
      ParseCommandLine({"morse-trainer", "decode", "cq.flac", "--expect", "cq de", "--json"});
  ASSERT_EQ(file.action, CommandLine::Action::kRun) << file.text;
  EXPECT_EQ(file.command, CommandLine::Command::kDecode);
  EXPECT_EQ(file.decode.input, "cq.flac");
  EXPECT_EQ(file.decode.expect, "cq de");
  EXPECT_TRUE(file.decode.json);
  const CommandLine events =
      ParseCommandLine({"morse-trainer", "decode", "--events", "keys.txt", "--expect-file", "cq.txt"});
  ASSERT_EQ(events.action, CommandLine::Action::kRun) << events.text;
  EXPECT_EQ(events.decode.events, "keys.txt");
  EXPECT_EQ(events.decode.expectFile, "cq.txt");
  EXPECT_FALSE(events.decode.expect) << "no --expect given";
  EXPECT_EQ(ParseCommandLine({"morse-trainer", "decode", "a.wav", "--sound", "alsa"}).action,
            CommandLine::Action::kRefuse);
}

// --koch and --weak choose the characters of the groups themselves, so each is refused together
// with --family; --koch needs an integer, and --weak leaves the lesson and group count unset.
TEST_F(CommandLineTest, KochAndWeakDrawTheGroupsAndTheFamilyIsNotTheirs) {
  const CommandLine koch = ParseCommandLine(
      {"morse-trainer", "render", "--koch", "5", "--groups", "8", "--seed", "3", "-o", "k.ogg"});
  ASSERT_EQ(koch.action, CommandLine::Action::kRun) << koch.text;
  EXPECT_EQ(koch.morse.kochLesson, 5);
  EXPECT_FALSE(koch.morse.weak);
  EXPECT_EQ(koch.morse.groups, 8);
  EXPECT_EQ(koch.morse.seed, 3u);

  const CommandLine weak = ParseCommandLine({"morse-trainer", "send", "--weak"});
  ASSERT_EQ(weak.action, CommandLine::Action::kRun) << weak.text;
  EXPECT_TRUE(weak.morse.weak);
  EXPECT_EQ(weak.morse.kochLesson, std::nullopt);
  EXPECT_EQ(weak.morse.groups, std::nullopt);

  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
           {"morse-trainer", "send", "--koch", "3", "--family", "A"},
           {"morse-trainer", "send", "--weak", "--family", "N"},
           {"morse-trainer", "send", "--koch", "three"},
           {"morse-trainer", "send", "--koch"},
       }) {
    const CommandLine result = ParseCommandLine(bad);
    EXPECT_EQ(result.action, CommandLine::Action::kRefuse) << testing::PrintToString(bad);
    EXPECT_EQ(result.text.find('\n'), std::string::npos) << result.text;
  }

  const std::string help = ParseCommandLine({"morse-trainer", "--help"}).text;
  EXPECT_NE(help.find("--koch N"), std::string::npos) << help;
  EXPECT_NE(help.find("--weak"), std::string::npos) << help;
  // The lesson range in the help is built from learning::kLastLesson, so the help text must follow
  // that constant.
  EXPECT_NE(help.find("(1-" + std::to_string(learning::kLastLesson) + ")"), std::string::npos) << help;
}

// --sound and --device go before or after send, and to the trainer; every
// refusal is the usual one line, exit status 2.
// The keying options and the traffic are taken by render and send alike;
// only one kind of traffic at a time, and no family for it.
TEST_F(CommandLineTest, KeyingAndTrafficOptions) {
  // Both sub-commands run the same checks: the keying values come back as given, and with none
  // given each is empty and paris false.
  for (const char* command : {"render", "send"}) {
    SCOPED_TRACE(command);
    const CommandLine keyed = ParseCommandLine({"morse-trainer", command, "--rise", "5", "--jitter", "0.15",
                                                "--weight", "3.5", "--paris", "--qso", "3"});
    ASSERT_EQ(keyed.action, CommandLine::Action::kRun) << keyed.text;
    EXPECT_EQ(keyed.morse.riseMs, 5.0);
    EXPECT_EQ(keyed.morse.jitter, 0.15);
    EXPECT_EQ(keyed.morse.weight, 3.5);
    EXPECT_TRUE(keyed.morse.paris);
    EXPECT_EQ(keyed.morse.traffic, learning::TrafficKind::kQso);
    EXPECT_EQ(keyed.morse.trafficCount, 3);

    const CommandLine plain = ParseCommandLine({"morse-trainer", command, "-t", "e"});
    EXPECT_FALSE(plain.morse.riseMs || plain.morse.jitter || plain.morse.weight || plain.morse.traffic);
    EXPECT_FALSE(plain.morse.paris);
    // --calls, --qso and --contest each choose a traffic kind and put their number in
    // trafficCount.
    EXPECT_EQ(ParseCommandLine({"morse-trainer", command, "--calls", "7"}).morse.traffic,
              learning::TrafficKind::kCalls);
    EXPECT_EQ(ParseCommandLine({"morse-trainer", command, "--contest", "40"}).morse.trafficCount, 40);

    // Two kinds of traffic, traffic with a family, a non-numeric rise and an option missing its
    // value at the end are all refused.
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"morse-trainer", command, "--calls", "3", "--qso", "2"},
             {"morse-trainer", command, "--contest", "3", "--calls", "2"},
             {"morse-trainer", command, "--calls", "3", "--family", "A"},
             {"morse-trainer", command, "--rise", "soft", "-t", "e"},
             {"morse-trainer", command, "-t", "e", "--jitter"},
         }) {
      EXPECT_EQ(ParseCommandLine(bad).action, CommandLine::Action::kRefuse) << testing::PrintToString(bad);
    }
  }
}

// --sound and --device are accepted for the trainer and before or after send; --sound=alsa shows
// the joined form, and when neither is given the system is empty and the device an empty string.
TEST_F(CommandLineTest, SoundAndDevice) {
  using platform::SoundSystem;
  constexpr auto kTrainer = CommandLine::Command::kTrainer;
  constexpr auto kSend = CommandLine::Command::kSend;
  struct Case {
    std::vector<std::string> args;
    CommandLine::Command command;
    std::optional<SoundSystem> system;
    std::string device;
  };
  const Case runs[] = {
      {{}, kTrainer, std::nullopt, ""},
      {{"--sound", "pulse"}, kTrainer, SoundSystem::kPulse, ""},
      {{"--sound=alsa", "--device", "plughw:1"}, kTrainer, SoundSystem::kAlsa, "plughw:1"},
      {{"--device", "hw:0,0"}, kTrainer, std::nullopt, "hw:0,0"},
      {{"--sound", "none"}, kTrainer, SoundSystem::kNone, ""},
      {{"send", "--sound", "alsa", "--device", "nosuchpcm", "-t", "e"},
       kSend,
       SoundSystem::kAlsa,
       "nosuchpcm"},
      {{"--sound", "pulse", "send", "lesson.mor", "--device", "desk"}, kSend, SoundSystem::kPulse, "desk"},
      {{"send", "--sound", "none", "-t", "e"}, kSend, SoundSystem::kNone, ""},
  };
  for (const Case& c : runs) {
    std::vector<std::string> args{"morse-trainer"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(testing::PrintToString(c.args));
    const CommandLine result = ParseCommandLine(args);
    ASSERT_EQ(result.action, CommandLine::Action::kRun) << result.text;
    EXPECT_EQ(result.command, c.command);
    EXPECT_EQ(result.sound.system, c.system);
    EXPECT_EQ(result.sound.device, c.device);
  }
  // A file name after --sound's value is still the input, so --sound takes exactly one argument.
  EXPECT_EQ(ParseCommandLine({"morse-trainer", "send", "--sound", "alsa", "lesson.mor"}).morse.input,
            "lesson.mor");

  struct Refusal {
    std::vector<std::string> args;
    std::string text;
  };
  // The value list is named in the message and matching is case-sensitive (PULSE is refused);
  // --device with --sound none is refused in either order, as are an empty device name and a
  // repeated --sound; render refuses both because it plays nothing.
  const Refusal refusals[] = {
      {{"--sound", "jack"}, "--sound: jack not in {pulse,alsa,none}"},
      {{"send", "-t", "e", "--sound", "PULSE"}, "--sound: PULSE not in {pulse,alsa,none}"},
      {{"--sound"}, "--sound"},
      {{"--sound", "none", "--device", "hw:0"}, "--device cannot be used with --sound none"},
      {{"send", "--device", "x", "--sound", "none", "-t", "e"}, "--device cannot be used with --sound none"},
      {{"--device", ""}, "--device needs a name"},
      {{"--sound", "alsa", "--sound", "pulse"}, "--sound"},
      {{"render", "-t", "e", "-o", "e.wav", "--sound", "alsa"}, "--sound and --device are for playing"},
      {{"render", "-t", "e", "-o", "e.wav", "--device", "x"}, "--sound and --device are for playing"},
  };
  for (const Refusal& c : refusals) {
    std::vector<std::string> args{"morse-trainer"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(testing::PrintToString(c.args));
    const CommandLine result = ParseCommandLine(args);
    EXPECT_EQ(result.action, CommandLine::Action::kRefuse);
    EXPECT_EQ(result.text.rfind("morse-trainer: ", 0), 0U) << result.text;
    EXPECT_NE(result.text.find(c.text), std::string::npos) << result.text;
    EXPECT_EQ(result.text.find('\n'), std::string::npos) << result.text;
  }

  // The help must show the sound values, the device argument and a line naming both options
  // together.
  const std::string help = ParseCommandLine({"morse-trainer", "--help"}).text;
  for (const char* named : {"--sound pulse|alsa|none", "--device NAME", "--sound, --device"}) {
    EXPECT_NE(help.find(named), std::string::npos) << named;
  }
}

// stats accepts a chart name whose extension is in capitals, a since date, a mode and a candidate
// filter, with -C after them; with no options the format is text and no candidate is set.
TEST_F(CommandLineTest, StatsTakesItsFormatChartAndFilters) {
  ASSERT_FALSE(root.empty());
  const CommandLine stats =
      ParseCommandLine({"morse-trainer", "stats", "--csv", "--plot", "week.PDF", "--since", "2027-01-31",
                        "--mode", "group-check", "--candidate", "Ann", "-C", root.string()});
  ASSERT_EQ(stats.action, CommandLine::Action::kRun) << stats.text;
  EXPECT_EQ(stats.command, CommandLine::Command::kStats);
  EXPECT_EQ(stats.folder, root);
  EXPECT_EQ(stats.stats.format, progress::StatsOptions::Format::kCsv);
  EXPECT_EQ(stats.stats.plot, "week.PDF");
  EXPECT_EQ(stats.stats.filter.since, "2027-01-31");
  EXPECT_EQ(stats.stats.filter.mode, "group-check");
  EXPECT_EQ(stats.stats.filter.candidate, "Ann");
  const CommandLine plain = ParseCommandLine({"morse-trainer", "stats"});
  EXPECT_EQ(plain.stats.format, progress::StatsOptions::Format::kText);
  EXPECT_FALSE(plain.stats.filter.candidate.has_value());
  EXPECT_EQ(ParseCommandLine({"morse-trainer", "stats", "--json"}).stats.format,
            progress::StatsOptions::Format::kJson);

  struct Bad {
    std::vector<std::string> args;
    const char* mentions;
  };
  // Refused: a chart name without a known extension, a date that is malformed or not in the
  // calendar (February 30), an unknown mode, --csv and --json together, a stray argument, --sound,
  // and a chart or a candidate for sending practice.
  const std::vector<Bad> bad{
      {{"stats", "--plot", "week.gif"}, "--plot: \"week.gif\" does not end in .png, .svg or .pdf"},
      {{"stats", "--plot", "week"}, "--plot"},
      {{"stats", "--since", "31.01.2027"}, "--since: \"31.01.2027\" is not a date YYYY-MM-DD"},
      {{"stats", "--since", "2027-02-30"}, "--since"},
      {{"stats", "--mode", "qso"}, "--mode: \"qso\" is none of"},
      {{"stats", "--csv", "--json"}, "--json"},
      {{"stats", "extra"}, "extra"},
      {{"stats", "--sound", "none"}, "stats plays nothing"},
      {{"stats", "--mode", "send", "--plot", "week.png"}, "--plot: there is no chart of sending practice"},
      {{"stats", "--mode", "send", "--candidate", "Ann"}, "--candidate: sending practice has no candidates"},
  };
  for (const Bad& b : bad) {
    std::vector<std::string> args{"morse-trainer"};
    args.insert(args.end(), b.args.begin(), b.args.end());
    const CommandLine result = ParseCommandLine(args);
    EXPECT_EQ(result.action, CommandLine::Action::kRefuse) << testing::PrintToString(args);
    EXPECT_NE(result.text.find(b.mentions), std::string::npos) << result.text;
  }
}

// learn takes an optional seed, --sound and --user-folder, but refuses Morse options such as --wpm
// and extra arguments; the seed is empty unless given.
TEST_F(CommandLineTest, LearnTakesASeedAndTheSoundOptions) {
  const CommandLine plain = ParseCommandLine({"morse-trainer", "learn"});
  EXPECT_EQ(plain.action, CommandLine::Action::kRun);
  EXPECT_EQ(plain.command, CommandLine::Command::kLearn);
  EXPECT_FALSE(plain.learnSeed.has_value());
  const CommandLine seeded =
      ParseCommandLine({"morse-trainer", "learn", "--seed", "42", "--sound", "none", "--user-folder"});
  EXPECT_EQ(seeded.command, CommandLine::Command::kLearn);
  EXPECT_EQ(seeded.learnSeed, 42U);
  EXPECT_EQ(seeded.sound.system, platform::SoundSystem::kNone);
  EXPECT_TRUE(seeded.userFolder);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"morse-trainer", "learn", "--seed", "x"},
        std::vector<std::string>{"morse-trainer", "learn", "--wpm", "20"},
        std::vector<std::string>{"morse-trainer", "learn", "extra"}}) {
    EXPECT_EQ(ParseCommandLine(args).action, CommandLine::Action::kRefuse) << testing::PrintToString(args);
  }
  EXPECT_NE(ParseCommandLine({"morse-trainer", "--help"}).text.find("morse-trainer learn"),
            std::string::npos);
  // keyInput is empty unless --key is given; a serial: form is kept verbatim, and an unknown kind
  // is refused with the accepted forms listed.
  EXPECT_FALSE(plain.keyInput.has_value());
  EXPECT_EQ(ParseCommandLine({"morse-trainer", "learn", "--key", "serial:/dev/ttyUSB0"}).keyInput,
            "serial:/dev/ttyUSB0");
  const CommandLine badKey = ParseCommandLine({"morse-trainer", "learn", "--key", "usb"});
  EXPECT_EQ(badKey.action, CommandLine::Action::kRefuse);
  EXPECT_NE(badKey.text.find("--key: \"usb\" is none of terminal, evdev:DEVICE"), std::string::npos)
      << badKey.text;
}

// The data-home variable is used only when it is set, non-empty and absolute; otherwise the home
// folder plus .local/share is used; with no home, or a relative one, the result is an empty path.
TEST(UserFolderPath, FollowsTheDataHomeConvention) {
  struct Case {
    const char* xdgDataHome;
    const char* home;
    fs::path expected;
  };
  const Case cases[] = {
      {"/data", "/home/ann", "/data/morse-trainer"},
      {nullptr, "/home/ann", "/home/ann/.local/share/morse-trainer"},
      {"", "/home/ann", "/home/ann/.local/share/morse-trainer"},
      {"relative/data", "/home/ann", "/home/ann/.local/share/morse-trainer"},
      {nullptr, nullptr, {}},
      {nullptr, "home/ann", {}},
  };
  for (const Case& c : cases) {
    // A null value is shown as "(unset)", because a null char pointer cannot be appended to a
    // std::string.
    SCOPED_TRACE(std::string(c.xdgDataHome ? c.xdgDataHome : "(unset)") + " " +
                 (c.home ? c.home : "(unset)"));
    EXPECT_EQ(trainer::UserFolderPath(c.xdgDataHome, c.home), c.expected);
  }
}

using PrepareUserFolderTest = TempFolder;

// On first use the data folder's files are copied into the user folder, which is made along with
// its parents.
TEST_F(PrepareUserFolderTest, FirstUseGetsCopiesOfTheData) {
  ASSERT_FALSE(root.empty());
  Write(root / "data/MORSECOM.TXT", "help");
  Write(root / "data/DRILL1.MOR", "drill");
  const fs::path folder = root / "home/.local/share/morse-trainer";

  trainer::PrepareUserFolder(folder, root / "data");
  EXPECT_EQ(Read(folder / "MORSECOM.TXT"), "help");
  EXPECT_EQ(Read(folder / "DRILL1.MOR"), "drill");

  // Later starts leave the student's folder alone: a deleted sample stays
  // deleted and an edited one keeps its edits.
  fs::remove(folder / "DRILL1.MOR");
  // The second call must keep this edit and must not restore the deleted file.
  Write(folder / "MORSECOM.TXT", "mine");
  trainer::PrepareUserFolder(folder, root / "data");
  EXPECT_FALSE(fs::exists(folder / "DRILL1.MOR"));
  EXPECT_EQ(Read(folder / "MORSECOM.TXT"), "mine");
}

// It holds the results and the examiner file: owner-only, whatever the
// umask; the folders above it are made as any program makes them.
TEST_F(PrepareUserFolderTest, TheFolderItMakesIsOwnerOnly) {
  ASSERT_FALSE(root.empty());
  // With umask 022 a normally made folder gets 0777 & ~022 = 0755, so the parent is expected at
  // 0755, while the user folder must still be 0700; the old umask is restored before the checks.
  const mode_t umaskBefore = ::umask(022);
  const fs::path folder = root / "home/.local/share/morse-trainer";
  trainer::PrepareUserFolder(folder, root / "no-data");
  ::umask(umaskBefore);
  // Masking with perms::all keeps only the nine permission bits, dropping set-id and sticky bits
  // from the comparison.
  const auto mode = [](const fs::path& path) { return fs::status(path).permissions() & fs::perms::all; };
  EXPECT_EQ(mode(folder), fs::perms(0700));
  EXPECT_EQ(mode(folder.parent_path()), fs::perms(0755));
}

// A missing data folder is not an error; the user folder is made anyway.
TEST_F(PrepareUserFolderTest, NoDataStillGivesAFolder) {
  ASSERT_FALSE(root.empty());
  trainer::PrepareUserFolder(root / "user", root / "no-data");
  EXPECT_TRUE(fs::is_directory(root / "user"));
}

// A path that runs through a regular file cannot be made, and the filesystem_error propagates to
// the caller.
TEST_F(PrepareUserFolderTest, AFolderThatCannotBeMadeThrows) {
  ASSERT_FALSE(root.empty());
  Write(root / "file", "x");
  EXPECT_THROW(trainer::PrepareUserFolder(root / "file/user", root), fs::filesystem_error);
}

using FindDataDirTest = TempFolder;

// The share folder that sits beside the executable's bin folder wins once a data file exists
// there; before that, and with an empty executable path, the compiled-in folder is returned.
TEST_F(FindDataDirTest, BesideTheExecutableFirstThenTheCompiledFolder) {
  ASSERT_FALSE(root.empty());
  const fs::path compiled = "/usr/local/share/morse-trainer";
  const fs::path executable = root / "usr/bin/morse-trainer";
  EXPECT_EQ(trainer::FindDataDir(executable, compiled), compiled);  // nothing installed beside it
  EXPECT_EQ(trainer::FindDataDir({}, compiled), compiled);          // /proc could not be read

  Write(root / "usr/share/morse-trainer/MORSECOM.TXT", "help");
  EXPECT_EQ(trainer::FindDataDir(executable, compiled), root / "usr/share/morse-trainer");
}

}  // namespace
