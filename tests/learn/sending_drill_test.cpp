// The sending drill's screen on the harness, keyed by a scripted key, with a
// real store in the harness's folder.
#include "learn/sending_drill.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "learn/keying_script.h"
#include "learn/learn_context.h"
#include "learning/sending_text.h"
#include "progress/sending_store.h"
#include "progress/store.h"
#include "support/harness.h"

namespace {

using platform::keys::kEnter;
using platform::keys::kEsc;
using testing_support::Harness;

constexpr std::uint64_t kSeed = 7;

// A key that hands out its script as the fake clock reaches each event.
class ScriptedKey : public platform::KeySource {
 public:
  using Timed = std::pair<double, platform::KeyInputEvent>;
  // `lagSeconds`: heard as a practice oscillator's tones are, each tone's
  // contacts told together, that long after it ended.
  ScriptedKey(testing_support::FakeClock& clock, std::vector<Timed> script, double lagSeconds = 0)
      : clock_(clock), script_(std::move(script)), lag_(lagSeconds) {}
  std::string Describe() const override { return "a scripted key"; }
  int WaitFd() const override { return -1; }
  std::vector<platform::KeyInputEvent> Read() override {
    std::vector<platform::KeyInputEvent> due;
    while (next_ < script_.size() && TellAt(next_) <= clock_.Now()) due.push_back(script_[next_++].second);
    return due;
  }
  std::optional<std::chrono::duration<double>> ToldUpTo() const override {
    if (lag_ == 0) return std::nullopt;
    double told = clock_.Now() - lag_;
    if (next_ < script_.size()) told = std::min(told, script_[next_].first);
    return std::chrono::duration<double>(told);
  }

 private:
  double TellAt(std::size_t i) const {
    if (lag_ == 0) return script_[i].first;
    const auto* contact = std::get_if<platform::ContactEvent>(&script_[i].second);
    const bool down = contact != nullptr && contact->down && i + 1 < script_.size();
    return script_[down ? i + 1 : i].first + lag_;
  }

 private:
  testing_support::FakeClock& clock_;
  std::vector<Timed> script_;
  double lag_;
  std::size_t next_ = 0;
};

struct DrillFixture {
  Harness h;
  progress::Store store{h.Dir()};
  std::vector<ScriptedKey::Timed> script;
  std::string opened;  // the key input the drill asked for
  learn::LearnContext context{h.app, store, {}, kSeed, {}, {}};

  DrillFixture() {
    h.app.progress = &store;
    context.settings.keyer = 0;  // straight key
    context.settings.keyInput = "serial:/dev/ttyUSB0";
    context.openKey = [this](const platform::KeyInputChoice& choice) {
      opened = choice.device;
      return std::make_unique<ScriptedKey>(h.clock, script);
    };
    context.waitForKey = [this](int /*fd*/, double seconds) { h.clock.Advance(seconds); };
  }

  // The line the drill asks for, keyed cleanly up to `upTo` symbols (all by default).
  std::string KeyTheLine(learning::SendingMaterial material, std::size_t upTo = std::string::npos) {
    const std::string line = learning::SendingText(material, context.Lesson(), kSeed);
    for (const platform::ContactEvent& event :
         learn_tests::Keying(h.app.tables, line.substr(0, upTo), learn_tests::Fist{}, h.clock.Now() + 1)) {
      script.emplace_back(event.at.count(), event);
    }
    return line;
  }

  progress::SendingStatistics Kept() {
    progress::Store reopened(h.Dir());
    progress::SendingStatistics stats;
    EXPECT_TRUE(reopened.Open(false)) << reopened.Problem();
    EXPECT_TRUE(progress::ReadSendingStatistics(reopened.Connection(), "", stats));
    return stats;
  }
};

std::size_t Symbols(const std::string& text) {
  return text.size() - static_cast<std::size_t>(std::count(text.begin(), text.end(), ' '));
}

TEST(SendingDrill, ALineKeyedRightIsShownJudgedAndKept) {
  DrillFixture f;
  const std::string line = f.KeyTheLine(learning::SendingMaterial::kCallsigns);
  f.h.PressAt(600, kEsc);  // at the prompt after the line
  EXPECT_TRUE(f.h.Run([&] { learn::RunSendingDrill(f.context, learning::SendingMaterial::kCallsigns); }));
  EXPECT_EQ(f.opened, "/dev/ttyUSB0");
  const Harness& h = f.h;
  EXPECT_EQ(h.Text(9, 11, 10 + static_cast<int>(line.size())), line) << h.Dump();
  EXPECT_EQ(h.Text(10, 11, 10 + static_cast<int>(line.size())), line) << h.Dump();
  const std::string summary =
      std::to_string(Symbols(line)) + " of " + std::to_string(Symbols(line)) + " right";
  EXPECT_NE(h.RowText(13).find(summary), std::string::npos) << h.Dump();
  EXPECT_NE(h.RowText(13).find("Keyed at 20.0 wpm"), std::string::npos) << h.Dump();
  EXPECT_NE(h.RowText(16).find("Dit"), std::string::npos) << h.Dump();
  EXPECT_NE(h.RowText(20).find("Word gap"), std::string::npos) << h.Dump();
  EXPECT_NE(h.RowText(22).find("Worst: none"), std::string::npos) << h.Dump();
  EXPECT_EQ(f.h.RowText(6).substr(0, 21), "  Key: a scripted key") << h.Dump();
  EXPECT_EQ(f.h.RowText(7).substr(0, 51), "  Straight key at 20 wpm, Farnsworth 10 wpm (PARIS)") << h.Dump();
  // Every contact sounded at its moment, at the tone set.
  ASSERT_EQ(h.sound.keyEdges.size(), f.script.size());
  for (std::size_t i = 0; i < f.script.size(); ++i) {
    const auto& contact = std::get<platform::ContactEvent>(f.script[i].second);
    EXPECT_EQ(h.sound.keyEdges[i].down, contact.down) << i;
    EXPECT_NEAR(h.sound.keyEdges[i].at, contact.at.count(), 0.021) << i;
  }
  EXPECT_EQ(h.sound.keyEdges.front().frequency, 600);
  const progress::SendingStatistics kept = f.Kept();
  ASSERT_EQ(kept.sessions.size(), 1U);
  EXPECT_EQ(kept.sessions[0].ended, "done");
  EXPECT_EQ(kept.sessions[0].source, "serial");
  EXPECT_EQ(kept.sessions[0].sent, static_cast<int>(Symbols(line)));
  EXPECT_EQ(kept.sessions[0].right, static_cast<int>(Symbols(line)));
}

// The adapter pulled out mid-line: the drill ends saying so, and what was
// keyed of the line is judged and kept, the rest as not keyed.
TEST(SendingDrill, AKeyThatGoesAwayEndsTheDrillAndKeepsWhatWasKeyed) {
  DrillFixture f;
  const std::string line = f.KeyTheLine(learning::SendingMaterial::kCallsigns, 6);
  const double lastContact = f.script.back().first;
  f.script.emplace_back(lastContact + 0.3, platform::SourceEnded{"the serial adapter was unplugged"});
  f.h.PressAt(100, "x");  // after the message
  EXPECT_TRUE(f.h.Run([&] { learn::RunSendingDrill(f.context, learning::SendingMaterial::kCallsigns); }));
  const Harness& h = f.h;
  EXPECT_NE(h.RowText(23).find("The key is gone (the serial adapter was unplugged); what you keyed is kept"),
            std::string::npos)
      << h.Dump();
  EXPECT_FALSE(h.sound.keyEdges.back().down) << "the tone was let go";
  const progress::SendingStatistics kept = f.Kept();
  ASSERT_EQ(kept.sessions.size(), 1U);
  EXPECT_EQ(kept.sessions[0].ended, "key lost");
  EXPECT_EQ(kept.sessions[0].sent, static_cast<int>(Symbols(line)));
  const std::string keyed = line.substr(0, 6);
  EXPECT_EQ(kept.sessions[0].right, static_cast<int>(Symbols(keyed)));
}

// A practice oscillator heard on a sound input sounds itself: no sidetone,
// which its microphone would hear too. Its tones are told late (once each
// has ended, and the first seconds at once): the line is judged as keyed
// all the same, its silences not taken for gaps before they are heard.
TEST(SendingDrill, APracticeOscillatorHeardLateIsJudgedAsKeyedWithoutASidetone) {
  DrillFixture f;
  f.context.settings.keyInput = "audio";
  f.context.openKey = [&f](const platform::KeyInputChoice&) {
    return std::make_unique<ScriptedKey>(f.h.clock, f.script, 1.5);
  };
  const std::string line = f.KeyTheLine(learning::SendingMaterial::kCallsigns);
  f.h.PressAt(600, kEsc);
  EXPECT_TRUE(f.h.Run([&] { learn::RunSendingDrill(f.context, learning::SendingMaterial::kCallsigns); }));
  EXPECT_TRUE(f.h.sound.keyEdges.empty()) << f.h.sound.keyEdges.size() << " edges sounded";
  const progress::SendingStatistics kept = f.Kept();
  ASSERT_EQ(kept.sessions.size(), 1U);
  EXPECT_EQ(kept.sessions[0].source, "audio");
  EXPECT_EQ(kept.sessions[0].right, static_cast<int>(Symbols(line))) << f.h.Dump();
  EXPECT_NE(f.h.RowText(13).find("Keyed at 20.0 wpm"), std::string::npos) << f.h.Dump();
}

volatile std::sig_atomic_t endingSignals = 0;
void CountEndingSignal(int /*signal*/) { endingSignals = endingSignals + 1; }

// The terminal closed (SIGHUP, the terminal itself may be the key) or the
// program told to end (SIGTERM) mid-line: the line is kept before the
// signal's own handling (in the program, the terminal's restore and the end)
// is let run, once.
TEST(SendingDrill, ASignalThatEndsTheProgramMidLineKeepsWhatWasKeyed) {
  for (const int signal : {SIGHUP, SIGTERM}) {
    struct sigaction counting {};
    counting.sa_handler = CountEndingSignal;
    sigemptyset(&counting.sa_mask);
    struct sigaction saved {};
    ASSERT_EQ(sigaction(signal, &counting, &saved), 0);
    endingSignals = 0;
    DrillFixture f;
    const std::string line = f.KeyTheLine(learning::SendingMaterial::kCallsigns, 6);
    const double comes = f.script.back().first + 0.3;
    f.context.waitForKey = [&f, comes, signal](int /*fd*/, double seconds) {
      const bool before = f.h.clock.Now() < comes;
      f.h.clock.Advance(seconds);
      if (before && f.h.clock.Now() >= comes) {
        std::raise(signal);
        EXPECT_EQ(endingSignals, 0) << "the program would end before the line is kept";
      }
    };
    EXPECT_TRUE(f.h.Run([&] { learn::RunSendingDrill(f.context, learning::SendingMaterial::kCallsigns); }));
    EXPECT_EQ(endingSignals, 1) << signal;
    EXPECT_FALSE(f.h.sound.keyEdges.back().down) << "the tone was let go";
    const progress::SendingStatistics kept = f.Kept();
    ASSERT_EQ(kept.sessions.size(), 1U) << signal;
    EXPECT_EQ(kept.sessions[0].ended, "stopped");
    EXPECT_EQ(kept.sessions[0].sent, static_cast<int>(Symbols(line)));
    EXPECT_EQ(kept.sessions[0].right, static_cast<int>(Symbols(line.substr(0, 6))));
    struct sigaction now {};
    sigaction(signal, nullptr, &now);
    EXPECT_EQ(now.sa_handler, &CountEndingSignal) << "the handling was given back";
    sigaction(signal, &saved, nullptr);
  }
}

// An input device's name can be long: the sentence goes on to a second row
// rather than losing its end, and the prompt keeps the last row.
TEST(SendingDrill, ALongReasonForTheLossIsShownWhole) {
  DrillFixture f;
  f.KeyTheLine(learning::SendingMaterial::kCallsigns, 4);
  const std::string device = "/dev/input/by-id/usb-Morse_Key_Adapter_0123456789-event-kbd";
  f.script.emplace_back(f.script.back().first + 0.3,
                        platform::SourceEnded{"the key device " + device + " has gone away"});
  f.h.PressAt(100, "x");
  EXPECT_TRUE(f.h.Run([&] { learn::RunSendingDrill(f.context, learning::SendingMaterial::kCallsigns); }));
  const Harness& h = f.h;
  // Read without blanks: the rows may part the path or between words.
  const auto squeezed = [](std::string text) {
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
  };
  EXPECT_EQ(squeezed(h.RowText(23) + h.RowText(24)), squeezed("The key is gone (the key device " + device +
                                                              " has gone away); what you keyed is kept."))
      << h.Dump();
  EXPECT_NE(h.RowText(25).find("Press any key to return"), std::string::npos) << h.Dump();
}

// While the line is keyed the decoded text grows beside its label.
TEST(SendingDrill, TheDecodedTextGrowsBesideItsLabel) {
  DrillFixture f;
  const std::string line = f.KeyTheLine(learning::SendingMaterial::kCallsigns);
  std::vector<std::string> rows;  // row 10 each time the drill waited for the key
  f.context.waitForKey = [&f, &rows](int /*fd*/, double seconds) {
    f.h.clock.Advance(seconds);
    if (rows.empty() || rows.back() != f.h.RowText(10)) rows.push_back(f.h.RowText(10));
  };
  f.h.PressAt(600, kEsc);
  EXPECT_TRUE(f.h.Run([&] { learn::RunSendingDrill(f.context, learning::SendingMaterial::kCallsigns); }));
  std::size_t growing = 0;
  for (const std::string& row : rows) {
    EXPECT_EQ(row.substr(0, 10), "  Keyed:  ") << row;
    const std::string decoded = row.size() > 10 ? row.substr(10) : "";
    if (!decoded.empty() && decoded.find_first_not_of(' ') != std::string::npos &&
        line.rfind(decoded.substr(0, decoded.find_last_not_of(' ') + 1), 0) == 0)
      ++growing;
  }
  EXPECT_GE(growing, 3U) << "the decoded text did not show as it was keyed";
}

TEST(SendingDrill, AKeyThatCannotBeOpenedIsExplainedAndNothingIsKept) {
  DrillFixture f;
  f.context.openKey = [](const platform::KeyInputChoice&) -> std::unique_ptr<platform::KeySource> {
    throw platform::KeySourceError("/dev/ttyUSB0 cannot be read: join the dialout group");
  };
  f.h.Press("x");
  EXPECT_TRUE(f.h.Run([&] { learn::RunSendingDrill(f.context, learning::SendingMaterial::kWords); }));
  EXPECT_NE(f.h.RowText(9).find("The key could not be opened. /dev/ttyUSB0 cannot be read: join the dialout"),
            std::string::npos)
      << f.h.Dump();
  EXPECT_TRUE(f.h.sound.keyEdges.empty());
  EXPECT_FALSE(f.store.Open(false)) << "no file was made";
}

// <ESC> before anything is keyed leaves at once and keeps nothing.
TEST(SendingDrill, EscBeforeKeyingLeavesWithoutALine) {
  DrillFixture f;
  f.h.PressAt(2, kEsc);
  EXPECT_TRUE(f.h.Run([&] { learn::RunSendingDrill(f.context, learning::SendingMaterial::kKoch); }));
  EXPECT_FALSE(f.store.Open(false));
}

TEST(SendingDrill, IsOnTheDrillsMenu) {
  const std::vector<ui::Menu> menus = learn::LearnMenus();
  const auto drills =
      std::find_if(menus.begin(), menus.end(), [](const ui::Menu& m) { return m.title == "^Drills"; });
  ASSERT_NE(drills, menus.end());
  EXPECT_NE(std::find(drills->labels.begin(), drills->labels.end(), "^Sending practice"),
            drills->labels.end());
}

}  // namespace
