#pragma once
// What `learn` keeps in the store besides the judged symbols: its own
// settings (kept here, not in the trainer's settings file, whose format stays
// as it is) and the score of every Koch session with its lesson.

#include <sqlite3.h>

#include <string>
#include <vector>

namespace progress {

// The strongest signal offered is 20 dB over the noise; one step past it
// there is no noise at all.
inline constexpr int kNoNoise = 21;

// Speeds in PARIS words per minute; the session in tenths of a minute so
// that the half-minute session is a whole number.
struct LearnSettings {
  int characterWpm = 20;
  int effectiveWpm = 10;  // Farnsworth: the overall speed, at most characterWpm
  int toneHz = 600;
  int sessionTenths = 50;  // five minutes
  int lesson = 1;
  int gatePercent = 90;
  int gateMinimum = 100;
  // The sending drill's keyer: kStraightKeyer, kIambicA or kIambicB.
  int keyer = 2;
  // The key it reads, as `learn --key` names it ("terminal", "evdev:DEVICE").
  std::string keyInput = "terminal";
  // Band conditions the drills are played under, each off by default:
  // noise at a signal-to-noise ratio in dB (kNoNoise: none), fading in
  // hundredths of a hertz, other stations, and static crashes in tenths a
  // second (0: none).
  int snrDb = kNoNoise;
  int qsbCentiHz = 0;
  int qrmStations = 0;
  int qrnTenths = 0;
  // Fast fading (flutter) in hertz, 0 off; the band the noise, static and
  // stations fill, in hertz around the tone.
  int flutterHz = 0;
  int bandwidthHz = 500;
  // How the Morse is keyed: the 10-90 % rise of its edges in ms (0: the
  // trainer's edge), a hand's jitter in hundredths of a dit (0: none) and
  // the dah's length in tenths of a dit.
  int riseMs = 0;
  int jitterHundredths = 0;
  int weightTenths = 30;

  bool operator==(const LearnSettings&) const = default;
};

// The ranges the settings screen offers; a stored value out of range is
// brought into it when read.
struct SettingRange {
  int lowest;
  int highest;
};
inline constexpr SettingRange kWpmRange{5, 60};
inline constexpr SettingRange kToneRange{300, 999};
inline constexpr SettingRange kSessionRange{5, 600};
inline constexpr SettingRange kPercentRange{1, 100};
inline constexpr SettingRange kMinimumRange{10, 1000};
inline constexpr SettingRange kKeyerRange{0, 2};  // straight, iambic A, iambic B
inline constexpr SettingRange kSnrRange{-10, kNoNoise};
inline constexpr SettingRange kQsbRange{0, 100};  // 0.05 to 1 Hz, 0 off
inline constexpr SettingRange kQrmRange{0, 5};
inline constexpr SettingRange kQrnRange{0, 100};     // to ten crashes a second
inline constexpr SettingRange kFlutterRange{0, 30};  // 3 to 30 Hz, 0 off
inline constexpr SettingRange kBandwidthRange{200, 3000};
inline constexpr SettingRange kRiseRange{0, 10};     // 1 to 10 ms, 0 the trainer's edge
inline constexpr SettingRange kJitterRange{0, 50};   // to half a dit
inline constexpr SettingRange kWeightRange{20, 45};  // 2 to 4.5 dits a dah
// Flutter slower than this is no flutter but fading: the slowest offered.
inline constexpr int kSlowestFlutterHz = 3;

// True when any band condition is on; the bandwidth alone is none.
bool HasBandConditions(const LearnSettings& settings);

// The settings brought into their ranges; lessons are the caller's to bring
// into the course's range.
LearnSettings SaneSettings(LearnSettings settings);

// The settings kept, or the defaults for those never saved; false (with the
// connection's message) when the file could not be read.
bool ReadLearnSettings(sqlite3* db, LearnSettings& out);
// Replaces the settings kept, in one transaction.
bool WriteLearnSettings(sqlite3* db, const LearnSettings& settings);

struct KochSession {
  std::string started;  // "YYYY-MM-DD HH:MM:SS"
  int lesson = 0;
  int symbols = 0;
  int right = 0;
};

bool AddKochSession(sqlite3* db, const KochSession& session);
// Every Koch session kept, oldest first.
bool ReadKochSessions(sqlite3* db, std::vector<KochSession>& out);

}  // namespace progress
