// learn's screens on the harness, with a real store in the harness's folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "air/band_conditions.h"
#include "core/prompt.h"
#include "learn/drill_air.h"
#include "learn/koch_course.h"
#include "learn/learn_app.h"
#include "learn/learn_context.h"
#include "learn/paris_sound.h"
#include "learn/weak_drill.h"
#include "learning/koch.h"
#include "learning/paris.h"
#include "platform/air_effect.h"
#include "platform/sound_units.h"
#include "progress/learn_store.h"
#include "progress/statistics.h"
#include "progress/store.h"
#include "support/harness.h"

namespace {

using platform::keys::kDown;
using platform::keys::kEnter;
using platform::keys::kEsc;
using platform::keys::kLeft;
using platform::keys::kRight;
using testing_support::Harness;

// A harness whose statistics go to a store in its folder, as learn's do.
struct LearnFixture {
  // Held through a unique_ptr so a test can reset it and close the store before reading the file
  // anew; after a reset, app.progress must be pointed at a new store before the app uses the store
  // again.
  Harness h;
  std::unique_ptr<progress::Store> store = std::make_unique<progress::Store>(h.Dir());
  LearnFixture() { h.app.progress = store.get(); }

  // Reads the settings through a second store opened on the same folder, so the check sees what
  // reached the file rather than what the fixture's store holds.
  progress::LearnSettings StoredSettings() const {
    progress::Store reopened(h.Dir());
    progress::LearnSettings settings;
    EXPECT_TRUE(reopened.Open(false)) << reopened.Problem();
    EXPECT_TRUE(progress::ReadLearnSettings(reopened.Connection(), settings));
    return settings;
  }
  progress::Statistics Stats(const std::string& mode) const {
    progress::Store reopened(h.Dir());
    progress::Statistics statistics;
    EXPECT_TRUE(reopened.Open(true)) << reopened.Problem();
    progress::Filter filter;
    filter.mode = mode;
    EXPECT_TRUE(progress::ReadStatistics(reopened.Connection(), filter, statistics));
    return statistics;
  }
};

// With no keys queued RunLearn waits on the menu bar, so Run returns false and the screen shows
// the opening state.
TEST(LearnEntry, ShowsTheCourseUnderTheTrainersMenuBar) {
  LearnFixture f;
  EXPECT_FALSE(f.h.Run([&] { learn::RunLearn(f.h.app, *f.store); }));  // waits on the bar
  const Harness& h = f.h;
  EXPECT_NE(h.RowText(1).find("MORSE CODE"), std::string::npos) << h.Dump();
  for (const char* title : {"Koch", "Drills", "Progress", "Settings", "Quit"}) {
    EXPECT_NE(h.RowText(2).find(title), std::string::npos) << title << "\n" << h.Dump();
  }
  // The bar in the trainer's menu colours, the prompt line its menu keys.
  EXPECT_EQ(h.Back(2, 40), static_cast<int>(h.app.colours.menuBack));
  EXPECT_NE(h.RowText(25).find(core::PromptText(core::Prompt::kMenuKeys).substr(0, 30)), std::string::npos)
      << h.Dump();
  // The default settings: lesson 1 of 46 with M new, K and M taught, 20 wpm characters sent at 10
  // wpm Farnsworth, and a gate of 90 % over 100 symbols.
  EXPECT_NE(h.RowText(9).find("1 of 46, new: M"), std::string::npos) << h.Dump();
  EXPECT_NE(h.RowText(10).find("K M"), std::string::npos) << h.Dump();
  EXPECT_NE(h.RowText(11).find("20 wpm, Farnsworth 10 wpm (PARIS)"), std::string::npos) << h.Dump();
  EXPECT_NE(h.RowText(14).find("at 90 % over 100 symbols"), std::string::npos) << h.Dump();
  EXPECT_EQ(h.Back(9, 20), static_cast<int>(ui::kDialogBack));
}

// The caret marks the letter that picks an entry; the two-key scripts below use those letters.
TEST(LearnEntry, MenusHoldTheEntriesByTheirNames) {
  std::vector<std::string> labels;
  for (const ui::Menu& menu : learn::LearnMenus()) {
    for (const std::string_view label : menu.labels) labels.emplace_back(label);
  }
  for (const char* wanted :
       {"^Progress", "^Callsign ladder", "^Koch course", "^Weak characters", "^Settings"}) {
    EXPECT_NE(std::find(labels.begin(), labels.end(), wanted), labels.end()) << wanted;
  }
}

TEST(LearnEntry, EachEntryOpensItsScreen) {
  struct Case {
    const char* keys;
    const char* shows;
  };
  // The first key opens a menu on the bar and the second picks an entry in it; the Koch menu's c
  // entry opens the same settings screen as the Settings menu.
  for (const Case& c : {Case{"kk", "Koch course: lesson 1"}, Case{"kc", "Learn: settings"},
                        Case{"dw", "Weak characters: lesson 1"}, Case{"dc", "Callsign Ladder"},
                        Case{"pp", "Progress: each symbol"}, Case{"ss", "Learn: settings"}}) {
    LearnFixture f;
    f.h.Type(c.keys);
    f.h.Run([&] { learn::RunLearn(f.h.app, *f.store); });
    EXPECT_NE(f.h.RowText(4).find(c.shows), std::string::npos) << c.keys << "\n" << f.h.Dump();
  }
}

TEST(LearnEntry, QuitEndsIt) {
  LearnFixture f;
  f.h.Type("qq");
  int status = -1;
  EXPECT_TRUE(f.h.Run([&] { status = learn::RunLearn(f.h.app, *f.store); }));
  // Quitting from the menu ends RunLearn with status 0.
  EXPECT_EQ(status, 0);
}

TEST(LearnSettings, ChangedOnTheScreenSurviveARestart) {
  LearnFixture f;
  // Settings: character speed +2, Farnsworth -1, tone +10, session -1
  // step, lesson +3, saved.
  f.h.Type("ss").Press(kRight, 2).Press(kDown).Press(kLeft).Press(kDown).Press(kRight);
  f.h.Press(kDown).Press(kLeft).Press(kDown).Press(kRight, 3).Press(kEnter);
  f.h.Run([&] { learn::RunLearn(f.h.app, *f.store); });
  // Only the moved fields are set; every other field keeps its LearnSettings default, as the
  // stored record must for the equality to hold.
  progress::LearnSettings expected;
  expected.characterWpm = 22;
  expected.effectiveWpm = 9;
  expected.toneHz = 610;
  expected.sessionTenths = 45;
  expected.lesson = 4;
  // The fixture's store is closed before StoredSettings opens the file again.
  f.store.reset();
  EXPECT_EQ(f.StoredSettings(), expected);

  // A new start reads them back and shows them.
  LearnFixture again;
  // Copying only the store file into a new harness's folder stands for a restart with the kept
  // settings.
  std::filesystem::copy(f.h.Dir() / progress::kStoreFileName, again.h.Dir() / progress::kStoreFileName);
  again.h.Run([&] { learn::RunLearn(again.h.app, *again.store); });
  // Lesson 4 adds U as its new symbol.
  EXPECT_NE(again.h.RowText(9).find("4 of 46, new: U"), std::string::npos) << again.h.Dump();
  EXPECT_NE(again.h.RowText(11).find("22 wpm, Farnsworth 9 wpm (PARIS)"), std::string::npos)
      << again.h.Dump();
}

// Below the keyer: noise 3 dB down from off, fading two steps, one other
// station, static one step; the screen shows them as set and they are kept.
TEST(LearnSettings, BandConditionsAreSetOnTheScreenAndKept) {
  // Eight rows down from the top reaches the noise row; each later Down moves to the next band
  // condition, as the comment above the test lists.
  const auto choose = [](Harness& h) {
    h.Type("ss").Press(kDown, 8).Press(kLeft, 3).Press(kDown).Press(kRight, 2).Press(kDown).Press(kRight);
    h.Press(kDown).Press(kRight);
  };
  LearnFixture look;
  look.h.Type("ss");
  look.h.Run([&] { learn::RunLearn(look.h.app, *look.store); });
  // Before any change, all four band-condition rows read off.
  for (int row = 14; row <= 17; ++row) {
    EXPECT_NE(look.h.RowText(row).find(" off "), std::string::npos) << "all off at first\n" << look.h.Dump();
  }
  // Set on screen but never saved; this run only checks what the rows show.
  LearnFixture shown;
  choose(shown.h);
  shown.h.Run([&] { learn::RunLearn(shown.h.app, *shown.store); });
  const struct {
    int row;
    const char* label;
    const char* value;
  } rows[] = {{14, "Noise, signal to noise dB", " +18 "},
              {15, "Fading (QSB), Hz", " 0.10 "},
              {16, "Other stations (QRM)", " 1 "},
              {17, "Static (QRN), crashes a second", " 0.5 "}};
  for (const auto& r : rows) {
    EXPECT_NE(shown.h.RowText(r.row).find(r.label), std::string::npos) << shown.h.Dump();
    EXPECT_NE(shown.h.RowText(r.row).find(r.value), std::string::npos) << shown.h.Dump();
  }

  LearnFixture f;
  choose(f.h);
  // Only this run saves, with Enter.
  f.h.Press(kEnter);
  f.h.Run([&] { learn::RunLearn(f.h.app, *f.store); });
  progress::LearnSettings expected;
  expected.snrDb = 18;
  expected.qsbCentiHz = 10;
  expected.qrmStations = 1;
  // A static of 0.5 crashes a second is kept as 5 tenths.
  expected.qrnTenths = 5;
  f.store.reset();
  EXPECT_EQ(f.StoredSettings(), expected);
}

// Below the static: flutter on, the band one step narrower, a 5 ms rise,
// jitter two steps, weight five; shown as set, kept, and shown again by the
// next start, in a frame that ends above the prompt line.
TEST(LearnSettings, FlutterBandAndKeyingAreSetOnTheScreenAndKept) {
  LearnFixture f;
  // Twelve rows down reaches the flutter row; then the band, the rise, the jitter and the weight,
  // one row each.
  f.h.Type("ss").Press(kDown, 12).Press(kRight).Press(kDown).Press(kLeft).Press(kDown).Press(kRight, 5);
  f.h.Press(kDown).Press(kRight, 2).Press(kDown).Press(kRight, 5).Press(kEnter);
  f.h.Run([&] { learn::RunLearn(f.h.app, *f.store); });
  progress::LearnSettings expected;
  expected.flutterHz = 3;
  expected.bandwidthHz = 400;
  expected.riseMs = 5;
  expected.jitterHundredths = 10;
  // Weight 3.5 dits a dah is kept as 35 tenths, two steps from a default of 3 dits: the
  // DrillKeying cases below take 30 tenths as the book weight.
  expected.weightTenths = 35;
  f.store.reset();
  EXPECT_EQ(f.StoredSettings(), expected);

  LearnFixture again;
  std::filesystem::copy(f.h.Dir() / progress::kStoreFileName, again.h.Dir() / progress::kStoreFileName);
  again.h.Type("ss");
  again.h.Run([&] { learn::RunLearn(again.h.app, *again.store); });
  const struct {
    int row;
    const char* label;
    const char* value;
  } rows[] = {{18, "Flutter, Hz", " 3 "},
              {19, "Band of the noise, Hz", " 400 "},
              {20, "Keying rise, ms", " 5 "},
              {21, "Jitter, share of a dit", " 0.10 "},
              {22, "Weight, dits a dah", " 3.5 "}};
  for (const auto& r : rows) {
    EXPECT_NE(again.h.RowText(r.row).find(r.label), std::string::npos) << again.h.Dump();
    EXPECT_NE(again.h.RowText(r.row).find(r.value), std::string::npos) << again.h.Dump();
  }
  // Row 23 holds no setting: the frame's last row is above the help line on row 24.
  EXPECT_EQ(again.h.RowText(23).find("Weight"), std::string::npos) << again.h.Dump();
  EXPECT_NE(again.h.RowText(24).find("<UP/DOWN> chooses a setting"), std::string::npos) << again.h.Dump();
}

TEST(LearnSettings, EscapeLeavesThemUnsaved) {
  LearnFixture f;
  f.h.Type("ss").Press(kRight, 5).Press(kEsc);
  f.h.Run([&] { learn::RunLearn(f.h.app, *f.store); });
  // With Escape the store file is never written, so it does not exist.
  EXPECT_FALSE(f.h.FileExists(std::string(progress::kStoreFileName)));  // looked at, nothing kept
}

// A Koch session copied with every `wrongEvery`-th... symbol changed: the
// gate opens the next lesson at 95 % over 120 symbols, not at 85 %.
TEST(KochCourse, NextLessonOpensAtTheGateOnly) {
  struct Case {
    const char* name;
    std::vector<int> wrongOf20;  // which positions of every 20 are copied wrong
    int percent;
    bool opens;
  };
  // {7} makes 1 of each 20 symbols wrong, 95 %; {1, 8, 15} makes 3 of each 20 wrong, 85 %. Both
  // runs cover 120 symbols, six blocks of 20.
  for (const Case& c : {Case{"95 %", {7}, 95, true}, Case{"85 %", {1, 8, 15}, 85, false}}) {
    SCOPED_TRACE(c.name);
    LearnFixture f;
    // Seed 7 is also given to the SeededRandom below, so DrawSessionGroups draws the groups this
    // session will send and the copy can be made from them.
    learn::LearnContext context{f.h.app, *f.store, {}, 7};
    context.settings.lesson = 5;
    context.settings.characterWpm = 20;
    context.settings.effectiveWpm = 20;
    context.settings.sessionTenths = 12;  // 24 groups at 20 wpm: 120 symbols
    learning::SeededRandom random(7);
    const std::vector<std::string> groups = learn::DrawSessionGroups(context, random);
    ASSERT_EQ(groups.size(), 24U);
    std::string copy;
    int index = 0;
    for (const std::string& group : groups) {
      for (const char symbol : group) {
        const bool wrong = std::count(c.wrongOf20.begin(), c.wrongOf20.end(), index++ % 20) > 0;
        // A wrong symbol is swapped between K and M, so it is always a different symbol of the
        // lesson, never a blank.
        copy += wrong ? (symbol == 'K' ? 'M' : 'K') : symbol;
      }
      copy += ' ';
    }
    // The copy is typed at once; Enter and the space are stamped at a much later time on the
    // harness clock.
    f.h.Press(kEnter).Type(copy).PressAt(1e5, kEnter).PressAt(1e5 + 1, " ");
    learn::KochOutcome outcome;
    ASSERT_TRUE(f.h.Run([&] { outcome = learn::RunKochSession(context); })) << f.h.Dump();
    ASSERT_TRUE(outcome.scored);
    // Integer division: 114 right gives 11400 / 120 = 95, and 102 right gives 10200 / 120 = 85.
    EXPECT_EQ(outcome.alignment.RightCount() * 100 / 120, c.percent);
    EXPECT_EQ(outcome.nextLesson, c.opens ? 6 : 5);
    // When the lesson does not open, nothing is saved and the stored lesson is still the default
    // 1, not the 5 this context was given.
    EXPECT_EQ(f.StoredSettings().lesson, c.opens ? 6 : 1);  // only an opened lesson is saved
    EXPECT_NE(f.h.Dump().find(c.opens ? "Lesson 6 is open" : "Lesson 5: 85 %"), std::string::npos)
        << f.h.Dump();
    // Every symbol recorded as koch; the confusions shown and kept.
    const progress::Statistics stats = f.Stats("koch");
    int sent = 0;
    for (const progress::SymbolSummary& symbol : stats.symbols) sent += symbol.sent;
    // All 120 symbols are recorded as sent, right or wrong.
    EXPECT_EQ(sent, 120);
    ASSERT_EQ(stats.sessions.size(), 1U);
    EXPECT_EQ(stats.sessions[0].correct, outcome.alignment.RightCount());
    std::vector<progress::KochSession> history;
    progress::Store reopened(f.h.Dir());
    ASSERT_TRUE(reopened.Open(false));
    ASSERT_TRUE(progress::ReadKochSessions(reopened.Connection(), history));
    ASSERT_EQ(history.size(), 1U);
    EXPECT_EQ(history[0].lesson, 5);
    EXPECT_EQ(history[0].symbols, 120);
  }
}

TEST(KochCourse, ADroppedSymbolCostsOnlyItself) {
  LearnFixture f;
  learn::LearnContext context{f.h.app, *f.store, {}, 3};
  context.settings.sessionTenths = 5;
  learning::SeededRandom random(3);
  const std::vector<std::string> groups = learn::DrawSessionGroups(context, random);
  std::string copy;
  for (const std::string& group : groups) copy += group + " ";
  // Deleting index 1 shortens the copy by one; alignment then matches the rest, so only that
  // symbol is lost rather than every symbol after it.
  copy.erase(1, 1);  // the first group's second symbol not copied
  f.h.Press(kEnter).Type(copy).PressAt(1e5, kEnter).PressAt(1e5 + 1, " ");
  learn::KochOutcome outcome;
  ASSERT_TRUE(f.h.Run([&] { outcome = learn::RunKochSession(context); }));
  EXPECT_EQ(outcome.alignment.RightCount(), static_cast<int>(groups.size() * 5) - 1);
}

TEST(KochCourse, EscapeWhilePlayingRecordsNothing) {
  LearnFixture f;
  learn::LearnContext context{f.h.app, *f.store, {}, 3};
  // Escape comes while the session plays, before any copy is judged.
  f.h.Press(kEnter).Type("KM").Press(kEsc);
  learn::KochOutcome outcome;
  ASSERT_TRUE(f.h.Run([&] { outcome = learn::RunKochSession(context); }));
  EXPECT_FALSE(outcome.scored);
  EXPECT_TRUE(f.Stats("koch").sessions.empty());
}

// A student who answers by ear: it decodes the last character of the sound
// sent since its last answer, hears R as U, takes 400 ms, and ends with
// Esc after `answers` answers.
class EarLearner : public platform::Keyboard {
 public:
  // ditTicks is the dit length used to tell dits from dahs and gaps; answers is how many symbols
  // are answered before Escape.
  EarLearner(Harness& h, double ditTicks, int answers) : h_(h), ditTicks_(ditTicks), answers_(answers) {}
  std::optional<platform::Key> Inkey() override { return std::nullopt; }
  platform::Key WaitKey() override {
    const char symbol = LastCharacter();
    // The symbol is added before the count check, so the symbol decoded for the prompt answered
    // with Escape is kept too: heard ends one longer than answers.
    heard += symbol;  // the prompt Esc answers too
    if (static_cast<int>(heard.size()) > answers_) return kEsc;
    // Moves the harness clock by 0.4 s before answering, which the drill records as a 400 ms
    // response.
    h_.clock.Advance(0.4);
    // Every R heard is answered as U; any other symbol is answered as decoded, '?' included.
    return platform::Key(symbol == 'R' ? 'U' : symbol);
  }
  std::string heard;

 private:
  // Walks only the sound events added since the last call, kept in from_, so each answer decodes
  // the newest character.
  char LastCharacter() {
    std::string pattern;
    double silence = 0;
    for (; from_ < h_.sound.events.size(); ++from_) {
      const testing_support::SoundEvent& event = h_.sound.events[from_];
      if (event.kind == testing_support::SoundEvent::kPause) silence += event.ticks.Count();
      if (event.kind != testing_support::SoundEvent::kTone) continue;
      // A silence longer than 1.5 dits ends a character: an element gap of one dit stays inside
      // it, a character gap of three dits starts a new one.
      if (silence > 1.5 * ditTicks_) pattern.clear();
      silence = 0;
      // A tone longer than two dits is a dah ('a'), otherwise a dit ('i'): a one-dit dit and a
      // three-dit dah fall on either side.
      pattern += event.ticks.Count() > 2 * ditTicks_ ? 'a' : 'i';
    }
    // Rows 1 to kCodeRows of the code table are searched for the decoded pattern; no match gives
    // '?'.
    for (int row = 1; row <= core::kCodeRows; ++row) {
      if (h_.app.tables.codeTable[row].pattern == pattern) return h_.app.tables.codeTable[row].symbol;
    }
    return '?';
  }
  Harness& h_;
  double ditTicks_;
  int answers_;
  std::size_t from_ = 0;
};

struct Drilled {
  learn::WeakOutcome outcome;
  std::string heard;
};

Drilled Drill(LearnFixture& f, std::uint64_t seed, int answers, int lesson = 10,
              const std::function<void(learn::LearnContext&)>& set = {}) {
  progress::LearnSettings settings;
  settings.lesson = lesson;
  // The dit of a 20 wpm character sent at an overall 10 wpm, the lengths a default drill is keyed
  // at.
  const double ditTicks = learning::ParisPassTiming(learning::TimingAt(20, 10)).dit.Count();
  EarLearner learner(f.h, ditTicks, answers);
  // A second App that shares the harness's screen, sound, clock and other devices but reads its
  // keys from the learner, so the drill is answered by ear.
  core::App app(core::Devices{f.h.screen, learner, f.h.sound, f.h.clock, f.h.random, f.h.files, f.h.printer,
                              f.h.Dir()});
  app.tables = f.h.app.tables;
  app.colours = f.h.app.colours;
  app.progress = f.store.get();
  learn::LearnContext context{app, *f.store, settings, seed};
  if (set) set(context);
  // The learner's heard string is copied out before the learner goes out of scope.
  Drilled drilled{learn::RunWeakDrill(context), learner.heard};
  return drilled;
}

TEST(WeakDrill, ALearnerWhoHearsRAsUGetsRAndUDrilled) {
  LearnFixture f;
  const Drilled drilled = Drill(f, 2026, 500);
  const std::string& prompts = drilled.outcome.prompts;
  // 500 prompts for 500 answers; the 501st call to the learner returns Escape.
  ASSERT_EQ(prompts.size(), 500U);
  EXPECT_EQ(drilled.heard.substr(0, prompts.size()), prompts);  // what was sent is what was asked

  const progress::Statistics stats = f.Stats("weak");
  const auto rPrompts = std::count(prompts.begin(), prompts.end(), 'R');
  const auto confusion = std::find_if(stats.confusions.begin(), stats.confusions.end(),
                                      [](const auto& c) { return c.sent == 'R' && c.answer == "U"; });
  ASSERT_NE(confusion, stats.confusions.end());
  // Each R prompt adds exactly one R-as-U confusion, and it is the only confusion recorded.
  EXPECT_EQ(confusion->count, rPrompts);
  EXPECT_EQ(stats.confusions.size(), 1U);

  const std::string_view unlocked = learning::LessonSymbols(10);
  // The share each lesson-10 symbol would get if drawn evenly: 500 divided by the number of
  // symbols.
  const double uniform = 500.0 / static_cast<double>(unlocked.size());
  for (const char symbol : unlocked) {
    const auto drawn = static_cast<double>(std::count(prompts.begin(), prompts.end(), symbol));
    if (symbol == 'R' || symbol == 'U') {
      // R and U, the symbols confused, are drawn at least twice their even share; every other
      // symbol still gets at least 2 % of the prompts, that is 10 of 500.
      EXPECT_GE(drawn, 2 * uniform) << symbol;
    } else {
      EXPECT_GE(drawn, 0.02 * 500) << symbol;
    }
  }
  // The response time is the learner's 400 ms after the last element.
  for (const progress::SymbolSummary& symbol : stats.symbols) {
    EXPECT_EQ(symbol.medianResponseMs, 400) << symbol.symbol;
  }
}

TEST(WeakDrill, TheSameSeedAndStoreGiveTheSamePrompts) {
  LearnFixture a;
  // A first drill under seed 1 leaves a history in a's store, which is then copied to b.
  Drill(a, 1, 100);
  a.store.reset();
  LearnFixture b;
  std::filesystem::copy(a.h.Dir() / progress::kStoreFileName, b.h.Dir() / progress::kStoreFileName);
  // After reset the fixture needs a new store, and app.progress must point at it, before a's store
  // is used again.
  a.store = std::make_unique<progress::Store>(a.h.Dir());
  a.h.app.progress = a.store.get();
  LearnFixture empty;
  const std::string first = Drill(a, 9, 50).outcome.prompts;
  // Seed 9 drawn over the same stored history gives the same 50 prompts in another folder.
  EXPECT_EQ(Drill(b, 9, 50).outcome.prompts, first);
  // The store is what was read: without it the same seed draws otherwise.
  EXPECT_NE(Drill(empty, 9, 50).outcome.prompts, first);
}

TEST(WeakDrill, AMissShowsAndSendsTheSymbolAgain) {
  LearnFixture f;
  const Drilled drilled = Drill(f, 5, 40);
  const auto miss = drilled.outcome.prompts.find('R');
  ASSERT_NE(miss, std::string::npos);
  EXPECT_NE(f.h.Dump().find("Right at once:"), std::string::npos) << f.h.Dump();
  // Each R was sent twice: the prompt and, after the miss, once more.
  int tones = 0;
  for (const auto& event : f.h.sound.events) tones += event.kind == testing_support::SoundEvent::kTone;
  // The prompt left at Esc was sent once.
  int expected = static_cast<int>(core::FindPattern(f.h.app.tables, drilled.heard.back()).size());
  for (const char symbol : drilled.outcome.prompts) {
    const auto pattern = core::FindPattern(f.h.app.tables, symbol).size();
    // Every R was missed and so sent a second time; every other prompt was copied right and sent
    // once.
    expected += static_cast<int>(pattern) * (symbol == 'R' ? 2 : 1);
  }
  EXPECT_EQ(tones, expected);
}

}  // namespace

namespace {

TEST(CountAnswer, CountsRightWrongAndNothing) {
  learning::LearnerStats stats;
  // The last argument is the time of the answer; a confusion keeps the latest one, 3 here.
  learn::CountAnswer(stats, 'R', 'R', 1);
  learn::CountAnswer(stats, 'R', 'U', 2);
  learn::CountAnswer(stats, 'R', 'U', 3);
  // An answer of 0 counts the R as sent but adds no confusion: R is sent 4 times, right once, and
  // confused with U twice.
  learn::CountAnswer(stats, 'R', 0, 4);
  learn::CountAnswer(stats, 'K', 'K', 5);
  ASSERT_NE(stats.Find('R'), nullptr);
  EXPECT_EQ(stats.Find('R')->sent, 4);
  EXPECT_EQ(stats.Find('R')->correct, 1);
  EXPECT_EQ(stats.Find('K')->correct, 1);
  ASSERT_EQ(stats.confusions.size(), 1U);
  EXPECT_EQ(stats.confusions[0].count, 2);
  EXPECT_EQ(stats.confusions[0].lastTime, 3);
}

// Band conditions under a drill: what the air does is the engine's business;
// the drill's is to start it before its first sound, wait out the swell,
// and end it once, after its last sound, however it ended.
struct AirWatch {
  int made = 0;
  std::uint64_t seed = 0;
  progress::LearnSettings settings;
  // Two other stations turn the band conditions on, so the drill builds its air through the
  // recording factory below.
  void Attach(learn::LearnContext& context) {
    context.settings.qrmStations = 2;
    // Records each call: the settings asked for and the seed drawn. The tone argument is not used.
    context.air = [this](const progress::LearnSettings& asked, double /*toneHz*/, std::uint64_t drawn) {
      ++made;
      settings = asked;
      seed = drawn;
      return std::make_unique<QuietAir>();
    };
  }
  class QuietAir : public platform::AirEffect {
   public:
    void Process(std::span<float> /*block*/) override {}
    void FadeOut() override {}
    bool Faded() const override { return true; }
  };
};

void ExpectOnAirAroundTheSound(const std::vector<testing_support::SoundEvent>& events) {
  using testing_support::SoundEvent;
  // Returns the first event of a kind, or end() if there is none.
  const auto kindAt = [&](SoundEvent::Kind kind) {
    return std::find_if(events.begin(), events.end(), [&](const SoundEvent& e) { return e.kind == kind; });
  };
  const auto on = kindAt(SoundEvent::kAirOn);
  ASSERT_NE(on, events.end());
  EXPECT_EQ(std::count_if(events.begin(), events.end(),
                          [](const SoundEvent& e) { return e.kind == SoundEvent::kAirOn; }),
            1);
  // Iterator order is event order: the air starts before the first tone is sent.
  EXPECT_LT(on, kindAt(SoundEvent::kTone)) << "the bed starts before the first tone";
  ASSERT_NE(on + 1, events.end());
  EXPECT_EQ((on + 1)->kind, SoundEvent::kPause);
  // The event right after the air starts is a pause of exactly the swell time, converted from
  // ticks to seconds of audio.
  EXPECT_DOUBLE_EQ(platform::ToAudioSeconds((on + 1)->ticks).Count(), platform::kAirSwellSeconds);
  const auto lastTone = std::find_if(events.rbegin(), events.rend(),
                                     [](const SoundEvent& e) { return e.kind == SoundEvent::kTone; });
  // Searching backwards from the last tone to the first event: no air end may come at or before
  // the last tone.
  const auto off = std::find_if(lastTone, events.rend(),
                                [](const SoundEvent& e) { return e.kind == SoundEvent::kAirOff; });
  EXPECT_EQ(off, events.rend()) << "no end before the last tone";
  EXPECT_EQ(std::count_if(events.begin(), events.end(),
                          [](const SoundEvent& e) { return e.kind == SoundEvent::kAirOff; }),
            1);
}

TEST(DrillAir, TheDrillsPlayUnderBandConditionsFromFirstToLastSound) {
  {
    SCOPED_TRACE("Koch course, copied to the end");
    LearnFixture f;
    learn::LearnContext context{f.h.app, *f.store, {}, 3};
    context.settings.sessionTenths = 5;
    AirWatch air;
    air.Attach(context);
    learning::SeededRandom random(3);
    std::string copy;
    for (const std::string& group : learn::DrawSessionGroups(context, random)) copy += group + " ";
    f.h.Press(kEnter).Type(copy).PressAt(1e5, kEnter).PressAt(1e5 + 1, " ");
    learn::KochOutcome outcome;
    ASSERT_TRUE(f.h.Run([&] { outcome = learn::RunKochSession(context); }));
    EXPECT_TRUE(outcome.scored);
    EXPECT_EQ(air.made, 1);
    // The air's seed is the context's seed, 3 here.
    EXPECT_EQ(air.seed, 3U);
    EXPECT_EQ(air.settings.qrmStations, 2);
    ExpectOnAirAroundTheSound(f.h.sound.events);
  }
  {
    SCOPED_TRACE("Koch course, stopped");
    LearnFixture f;
    learn::LearnContext context{f.h.app, *f.store, {}, 3};
    AirWatch air;
    air.Attach(context);
    f.h.Press(kEnter).Type("KM").Press(kEsc);
    // Stopped by Escape, the drill still starts and ends the air once around what it sent.
    ASSERT_TRUE(f.h.Run([&] { learn::RunKochSession(context); }));
    ExpectOnAirAroundTheSound(f.h.sound.events);
  }
  {
    SCOPED_TRACE("weak characters");
    LearnFixture f;
    AirWatch air;
    Drill(f, 2026, 5, 10, [&](learn::LearnContext& context) { air.Attach(context); });
    EXPECT_EQ(air.made, 1);
    ExpectOnAirAroundTheSound(f.h.sound.events);
  }
}

TEST(DrillAir, WithEveryConditionOffThereIsNoAir) {
  LearnFixture f;
  learn::LearnContext context{f.h.app, *f.store, {}, 3};
  int made = 0;
  // The factory is given but every condition is at its default, and the test checks it is never
  // called.
  context.air = [&](const progress::LearnSettings&, double, std::uint64_t) {
    ++made;
    return std::unique_ptr<platform::AirEffect>();
  };
  f.h.Press(kEnter).Type("KM").Press(kEsc);
  ASSERT_TRUE(f.h.Run([&] { learn::RunKochSession(context); }));
  EXPECT_EQ(made, 0);
  for (const testing_support::SoundEvent& event : f.h.sound.events) {
    EXPECT_NE(event.kind, testing_support::SoundEvent::kAirOn);
    EXPECT_NE(event.kind, testing_support::SoundEvent::kAirOff);
  }
}

// The settings' steps become the band's own units; what is off stays off.
TEST(DrillAir, TheSettingsBecomeTheBandsConditions) {
  progress::LearnSettings settings;
  // All-default settings ask for no condition, and DrillAirFor then builds no effect.
  EXPECT_FALSE(learn::DrillConditions(settings, 600, 1).Any());
  EXPECT_EQ(learn::DrillAirFor(settings, 600, 1), nullptr);
  settings.snrDb = -3;
  settings.qsbCentiHz = 25;
  settings.qrmStations = 4;
  settings.qrnTenths = 15;
  const air::BandConditions conditions = learn::DrillConditions(settings, 650, 99);
  EXPECT_EQ(conditions.snrDb, -3.0);
  // Settings steps become the band's own units: 25 hundredths of a hertz give 0.25 Hz of fading,
  // and 15 tenths give 1.5 crashes a second.
  EXPECT_EQ(conditions.qsbHz, 0.25);
  // A flutter setting of 0 means no flutter at all rather than flutter at 0 Hz.
  EXPECT_EQ(conditions.flutterHz, std::nullopt);
  EXPECT_EQ(conditions.qrmStations, 4);
  EXPECT_DOUBLE_EQ(conditions.qrnPerSecond, 1.5);
  EXPECT_EQ(conditions.toneHz, 650);
  EXPECT_EQ(conditions.seed, 99U);
  // The band setting keeps its default, so the conditions get the default band width.
  EXPECT_EQ(conditions.bandwidthHz, air::kDefaultBandwidthHz);
  EXPECT_NE(learn::DrillAirFor(settings, 650, 99), nullptr);
  settings = {};
  settings.snrDb = 20;  // one condition alone is enough
  EXPECT_TRUE(learn::DrillConditions(settings, 600, 1).Any());
  // Fading left off reaches the conditions as zero.
  EXPECT_FALSE(learn::DrillConditions(settings, 600, 1).qsbHz);
}

// The band's width and flutter reach the conditions; a band too wide for a
// low tone is cut to the widest clear of 0 Hz; flutter alone is a condition.
TEST(DrillAir, FlutterAndTheBandBecomeTheBandsConditions) {
  struct Case {
    const char* name;
    int flutterHz;
    int bandwidthHz;
    int toneHz;
    std::optional<double> flutter;
    double band;
  };
  // Both cut cases fit twice the tone less 100 Hz: 2 × 999 − 100 = 1898 and 2 × 300 − 100 = 500. A
  // band alone, as in the narrow-band case, is not a condition; only flutter makes Any() true.
  const Case cases[] = {
      {"defaults", 0, 500, 600, std::nullopt, 500},    {"flutter", 12, 500, 600, 12.0, 500},
      {"narrow band", 0, 200, 600, std::nullopt, 200}, {"wide band", 30, 3000, 999, 30.0, 1898},
      {"wide band, low tone", 3, 3000, 300, 3.0, 500},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    progress::LearnSettings settings;
    settings.flutterHz = c.flutterHz;
    settings.bandwidthHz = c.bandwidthHz;
    const air::BandConditions conditions = learn::DrillConditions(settings, c.toneHz, 1);
    EXPECT_EQ(conditions.flutterHz, c.flutter);
    EXPECT_DOUBLE_EQ(conditions.bandwidthHz, c.band);
    EXPECT_EQ(conditions.Any(), c.flutter.has_value());
    EXPECT_EQ(progress::HasBandConditions(settings), c.flutter.has_value());
    EXPECT_EQ(learn::DrillAirFor(settings, c.toneHz, 1) != nullptr, c.flutter.has_value());
  }
}

TEST(DrillKeying, TheSettingsBecomeTheRiseAndTheFist) {
  struct Case {
    const char* name;
    int riseMs;
    int jitterHundredths;
    int weightTenths;
    learn::DrillKeying keying;
    bool byHand;
  };
  // The rise passes through in ms; jitter is hundredths of a dit over 100 and weight tenths over
  // 10. Only a jitter above zero or a weight off 3 keys by hand; a rise alone does not.
  const Case cases[] = {
      {"by the book", 0, 0, 30, {0, {0, 3}}, false},
      {"a rise alone", 7, 0, 30, {7, {0, 3}}, false},
      {"jitter", 0, 25, 30, {0, {0.25, 3}}, true},
      {"heavy", 0, 0, 45, {0, {0, 4.5}}, true},
      {"light, shaky, soft", 10, 50, 20, {10, {0.5, 2}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    progress::LearnSettings settings;
    settings.riseMs = c.riseMs;
    settings.jitterHundredths = c.jitterHundredths;
    settings.weightTenths = c.weightTenths;
    const learn::DrillKeying keying = learn::DrillKeyingOf(settings);
    EXPECT_EQ(keying.riseMs, c.keying.riseMs);
    EXPECT_DOUBLE_EQ(keying.fist.jitter, c.keying.fist.jitter);
    EXPECT_DOUBLE_EQ(keying.fist.weight, c.keying.fist.weight);
    EXPECT_EQ(keying.fist.ByHand(), c.byHand);
  }
}

// A fist changes lengths, never which elements are sent; the book's fist
// changes nothing; a seed keys the same again.
TEST(DrillFist, KeysLengthsOnly) {
  Harness h;
  const platform::Ticks dit = learning::ParisPassTiming(learning::TimingAt(20)).dit;
  const std::vector<morse::Element> book =
      morse::TextElements(h.app.tables, "KM5", learning::ParisPassTiming(learning::TimingAt(20)));
  const auto kinds = [](const std::vector<morse::Element>& elements) {
    std::vector<morse::ElementKind> out;
    for (const morse::Element& e : elements) out.push_back(e.kind);
    return out;
  };
  // The default fist and a seeded fist of zero jitter and weight 3 return the elements unchanged.
  EXPECT_EQ(learn::DrillFist().Key(book, dit), book);
  EXPECT_EQ(learn::DrillFist({0, 3}, 9).Key(book, dit), book);

  // Weight 4.5 makes every dah 4.5 dits long; dits and gaps keep their lengths.
  const std::vector<morse::Element> heavy = learn::DrillFist({0, 4.5}, 9).Key(book, dit);
  ASSERT_EQ(kinds(heavy), kinds(book));
  for (std::size_t i = 0; i < book.size(); ++i) {
    const bool dah = book[i].kind == morse::ElementKind::kDah;
    EXPECT_DOUBLE_EQ(heavy[i].ticks.Count(), dah ? 4.5 * dit.Count() : book[i].ticks.Count()) << i;
  }

  learn::DrillFist shaky({0.2, 3}, 9);
  // The jittered fist's draws go on across calls, so keying the same text twice gives two
  // different results.
  const std::vector<morse::Element> first = shaky.Key(book, dit);
  const std::vector<morse::Element> second = shaky.Key(book, dit);
  EXPECT_EQ(kinds(first), kinds(book));
  EXPECT_NE(first, book);
  EXPECT_NE(second, first) << "each call goes on with the draws";
  // A new fist with the same seed keys the first result again; another seed does not.
  EXPECT_EQ(learn::DrillFist({0.2, 3}, 9).Key(book, dit), first);
  EXPECT_NE(learn::DrillFist({0.2, 3}, 10).Key(book, dit), first);
}

// The sound of a Koch session: each tone and each run of silence between
// tones, in ticks.
struct Keyed {
  std::vector<double> tones;
  std::vector<double> silences;
  std::vector<double> rises;
  learn::KochOutcome outcome;
};

// Runs a Koch session under seed 3 with the settings changed by set, copies it right, and collects
// what was heard.
Keyed KochKeyed(const std::function<void(progress::LearnSettings&)>& set) {
  LearnFixture f;
  learn::LearnContext context{f.h.app, *f.store, {}, 3};
  context.settings.sessionTenths = 5;
  if (set) set(context.settings);
  learning::SeededRandom random(3);
  std::string copy;
  for (const std::string& group : learn::DrawSessionGroups(context, random)) copy += group + " ";
  f.h.Press(kEnter).Type(copy).PressAt(1e5, kEnter).PressAt(1e5 + 1, " ");
  Keyed keyed;
  EXPECT_TRUE(f.h.Run([&] { keyed.outcome = learn::RunKochSession(context); }));
  double silence = 0;
  for (const testing_support::SoundEvent& event : f.h.sound.events) {
    // Pauses between two tones are added up, so one silence can span several pause events.
    if (event.kind == testing_support::SoundEvent::kPause) silence += event.ticks.Count();
    if (event.kind != testing_support::SoundEvent::kTone) continue;
    // Silences are kept only between tones: the silence before the first tone is not.
    if (!keyed.tones.empty()) keyed.silences.push_back(silence);
    silence = 0;
    keyed.tones.push_back(event.ticks.Count());
  }
  keyed.rises = f.h.sound.rises;
  return keyed;
}

// Far tighter than Near in the ladder test: lengths keyed by the book must match the PARIS lengths
// to one part in a billion.
bool SameTicks(double a, double b) { return std::abs(a - b) <= 1e-9 * b; }

// Keyed by the book (every keying setting off), the groups have the PARIS
// lengths at the settings' 20 / 10 wpm: tones of one and three dits,
// silences of a dit, a stretched character gap or a stretched word gap,
// and no rise is asked for. The keying settings then change only lengths:
// the same symbols are sent and the same copy is judged the same.
TEST(DrillKeying, KochGroupsAreKeyedByTheBookUnlessAsked) {
  const learning::ParisTiming paris = learning::TimingAt(20, 10);
  // Ticks in a millisecond, for turning the timing's millisecond lengths into ticks.
  const double tick = platform::kTicksPerSecond / 1000.0;
  const Keyed book = KochKeyed({});
  ASSERT_TRUE(book.outcome.scored);
  const int symbols = static_cast<int>(book.outcome.alignment.symbols.size());
  EXPECT_EQ(book.outcome.alignment.RightCount(), symbols);
  EXPECT_TRUE(book.rises.empty());
  std::map<std::string, int> silences;
  for (const double t : book.tones) {
    EXPECT_TRUE(SameTicks(t, paris.ditMs * tick) || SameTicks(t, paris.dahMs * tick)) << t;
  }
  for (const double s : book.silences) {
    if (SameTicks(s, paris.elementGapMs * tick)) {
      ++silences["element"];
    } else if (SameTicks(s, paris.characterGapMs * tick)) {
      ++silences["character"];
    } else if (SameTicks(s, paris.wordGapMs * tick)) {
      ++silences["word"];
    } else {
      ADD_FAILURE() << "a silence of " << s << " ticks";
    }
  }
  // One word gap between each two groups of five: for 20 symbols, 4 groups and 3 word gaps.
  EXPECT_EQ(silences["word"] + 1, symbols / 5);  // between the groups of five
  // Each group of five has four character gaps inside it: for 20 symbols, 20 − 4 = 16. Element
  // gaps are not counted.
  EXPECT_EQ(silences["character"], symbols - symbols / 5);

  const Keyed heavy = KochKeyed([](progress::LearnSettings& s) {
    s.weightTenths = 40;
    s.riseMs = 5;
  });
  // A 5 ms rise, given in seconds and then reset to 0.
  EXPECT_EQ(heavy.rises, (std::vector<double>{0.005, 0}));
  EXPECT_EQ(heavy.silences, book.silences);
  ASSERT_EQ(heavy.tones.size(), book.tones.size());
  for (std::size_t i = 0; i < book.tones.size(); ++i) {
    // In the book run a dah is three dits, so any tone longer than two dits is a dah.
    const bool dah = book.tones[i] > 2 * paris.ditMs * tick;
    // Weight 4 makes every dah four dits and leaves each dit as it was.
    EXPECT_TRUE(SameTicks(heavy.tones[i], dah ? 4 * paris.ditMs * tick : book.tones[i])) << i;
  }
  EXPECT_EQ(heavy.outcome.alignment.RightCount(), symbols);

  const auto shakySettings = [](progress::LearnSettings& s) { s.jitterHundredths = 20; };
  const Keyed shaky = KochKeyed(shakySettings);
  EXPECT_TRUE(shaky.rises.empty());
  EXPECT_EQ(shaky.tones.size(), book.tones.size());
  EXPECT_NE(shaky.tones, book.tones);
  // Jitter changes the silences as well as the tones.
  EXPECT_NE(shaky.silences, book.silences);
  EXPECT_EQ(shaky.outcome.alignment.RightCount(), symbols);
  // The same symbols are sent and judged the same; only their lengths differ.
  EXPECT_EQ(shaky.outcome.alignment.symbols, book.outcome.alignment.symbols);
  // A new session with the same settings and seed keys every length the same again.
  EXPECT_EQ(KochKeyed(shakySettings).tones, shaky.tones) << "the same seed keys the same";
}

// In the weak drill a fist changes what is heard, not how it is judged: a
// learner who answers by ear still hears every prompt, and the response
// time still counts from the last tone as it was keyed.
TEST(DrillKeying, TheWeakDrillJudgesAHandKeyedSymbolAsAnyOther) {
  LearnFixture f;
  const Drilled drilled = Drill(f, 2026, 40, 10, [](learn::LearnContext& context) {
    context.settings.weightTenths = 40;
    context.settings.jitterHundredths = 10;
    context.settings.riseMs = 3;
  });
  ASSERT_EQ(drilled.outcome.prompts.size(), 40U);
  EXPECT_EQ(drilled.heard.substr(0, 40), drilled.outcome.prompts);
  // The drill's 3 ms rise is asked for in seconds and reset to 0 at its end.
  EXPECT_EQ(f.h.sound.rises, (std::vector<double>{0.003, 0}));
  for (const progress::SymbolSummary& symbol : f.Stats("weak").symbols) {
    // Even with heavy, shaky keying the 400 ms the learner takes is all that is recorded as its
    // response time.
    EXPECT_EQ(symbol.medianResponseMs, 400) << symbol.symbol;
  }
}

}  // namespace
