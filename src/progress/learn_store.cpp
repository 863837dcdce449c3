/*
 * Stores the learn settings as name and value rows of learn_settings, one integer per setting plus
 * the key input as text, and each Koch session as a row of koch_sessions. EachSetting is the one
 * list of names that both the reader and the writer walk, so a setting added there is read and
 * written alike. Reading takes each name's latest row and passes the result through SaneSettings.
 * Writing replaces every row in one transaction.
 */
#include "progress/learn_store.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

#include "progress/sqlite.h"

namespace progress {
namespace {

// Both ends are inclusive: 70 against kWpmRange gives 60.
int Clamp(int value, SettingRange range) { return std::clamp(value, range.lowest, range.highest); }

// Each setting under its name: a file written by a later version with more
// settings still reads, and a name missing keeps its default.
template <typename Visit>
void EachSetting(LearnSettings& settings, Visit visit) {
  visit("character_wpm", settings.characterWpm);
  visit("effective_wpm", settings.effectiveWpm);
  visit("tone_hz", settings.toneHz);
  visit("session_tenths", settings.sessionTenths);
  visit("lesson", settings.lesson);
  visit("gate_percent", settings.gatePercent);
  visit("gate_minimum", settings.gateMinimum);
  visit("keyer", settings.keyer);
  visit("snr_db", settings.snrDb);
  visit("qsb_centihz", settings.qsbCentiHz);
  visit("qrm_stations", settings.qrmStations);
  visit("qrn_tenths", settings.qrnTenths);
  visit("flutter_hz", settings.flutterHz);
  visit("bandwidth_hz", settings.bandwidthHz);
  visit("rise_ms", settings.riseMs);
  visit("jitter_hundredths", settings.jitterHundredths);
  visit("weight_tenths", settings.weightTenths);
}

// The key input shares learn_settings with the integers under this name; EachSetting leaves it out
// because it holds ints only.
constexpr std::string_view kKeyInputName = "key_input";

}  // namespace

LearnSettings SaneSettings(LearnSettings settings) {
  settings.characterWpm = Clamp(settings.characterWpm, kWpmRange);
  // The effective speed is clamped, then capped by the already clamped character speed: a
  // character speed of 15 with an effective speed of 25 gives 15.
  settings.effectiveWpm = std::min(Clamp(settings.effectiveWpm, kWpmRange), settings.characterWpm);
  settings.toneHz = Clamp(settings.toneHz, kToneRange);
  settings.sessionTenths = Clamp(settings.sessionTenths, kSessionRange);
  settings.gatePercent = Clamp(settings.gatePercent, kPercentRange);
  settings.gateMinimum = Clamp(settings.gateMinimum, kMinimumRange);
  settings.keyer = Clamp(settings.keyer, kKeyerRange);
  if (settings.keyInput.empty()) settings.keyInput = LearnSettings{}.keyInput;
  settings.snrDb = Clamp(settings.snrDb, kSnrRange);
  // Fading slower than 0.05 Hz is off; it steps in twentieths of a hertz.
  settings.qsbCentiHz = Clamp(settings.qsbCentiHz, kQsbRange) < 5 ? 0 : Clamp(settings.qsbCentiHz, kQsbRange);
  settings.qrmStations = Clamp(settings.qrmStations, kQrmRange);
  settings.qrnTenths = Clamp(settings.qrnTenths, kQrnRange);
  // Flutter of 1 or 2 Hz becomes 0, off; 3 Hz and above stay.
  settings.flutterHz = Clamp(settings.flutterHz, kFlutterRange) < kSlowestFlutterHz
                           ? 0
                           : Clamp(settings.flutterHz, kFlutterRange);
  settings.bandwidthHz = Clamp(settings.bandwidthHz, kBandwidthRange);
  settings.riseMs = Clamp(settings.riseMs, kRiseRange);
  settings.jitterHundredths = Clamp(settings.jitterHundredths, kJitterRange);
  settings.weightTenths = Clamp(settings.weightTenths, kWeightRange);
  return settings;
}

// Only noise, fading, other stations, static and flutter count; tone, bandwidth and keying
// settings never make this true.
bool HasBandConditions(const LearnSettings& settings) {
  return settings.snrDb != kNoNoise || settings.qsbCentiHz > 0 || settings.qrmStations > 0 ||
         settings.qrnTenths > 0 || settings.flutterHz > 0;
}

bool ReadLearnSettings(sqlite3* db, LearnSettings& out) {
  LearnSettings settings;
  // Taking the highest rowid picks the latest row for a name, should more than one be kept.
  Statement read(db, "SELECT value FROM learn_settings WHERE name = ? ORDER BY rowid DESC LIMIT 1");
  if (!read.Ok()) return false;
  bool ok = true;
  // settings starts at the defaults, so a name with no row keeps its default.
  EachSetting(settings, [&](std::string_view name, int& value) {
    read.Bind(1, name);
    const int code = read.Step();
    if (code == SQLITE_ROW) {
      // The stored value is clamped to the 32-bit range before the cast: 5000000000 becomes
      // INT32_MAX, and SaneSettings then brings it into its range.
      value = static_cast<int>(std::clamp<std::int64_t>(read.Int(0), INT32_MIN, INT32_MAX));
    } else if (code != SQLITE_DONE) {
      ok = false;
    }
    // Reset lets the same statement be bound to the next name.
    read.Reset();
  });
  // The key input is the one setting kept as text.
  read.Bind(1, kKeyInputName);
  const int code = read.Step();
  if (code == SQLITE_ROW) {
    settings.keyInput = read.Text(0);
  } else if (code != SQLITE_DONE) {
    ok = false;
  }
  // out is written only when every lookup succeeded; on false it keeps what it held.
  if (ok) out = SaneSettings(settings);
  return ok;
}

bool WriteLearnSettings(sqlite3* db, const LearnSettings& settings) {
  int code = Exec(db, "BEGIN IMMEDIATE");
  // Every row is deleted first, so after the commit each name has exactly one row.
  if (code == SQLITE_OK) code = Exec(db, "DELETE FROM learn_settings");
  if (code == SQLITE_OK) {
    Statement write(db, "INSERT INTO learn_settings(name, value) VALUES(?, ?)");
    if (!write.Ok()) code = write.PrepareCode();
    // EachSetting takes a non-const reference, so the writer walks a copy.
    LearnSettings copy = settings;
    EachSetting(copy, [&](std::string_view name, int& value) {
      // After the first failure the remaining settings are skipped and code keeps that failure.
      if (code != SQLITE_OK) return;
      write.Bind(1, name).Bind(2, std::int64_t{value});
      code = write.Step() == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
      write.Reset();
    });
    if (code == SQLITE_OK) {
      write.Bind(1, kKeyInputName).Bind(2, std::string_view(settings.keyInput));
      code = write.Step() == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(db);
    }
  }
  if (code == SQLITE_OK) code = Exec(db, "COMMIT");
  if (code != SQLITE_OK) Exec(db, "ROLLBACK");
  return code == SQLITE_OK;
}

// One insert with no transaction of its own; false when preparing or stepping fails.
bool AddKochSession(sqlite3* db, const KochSession& session) {
  Statement add(db, "INSERT INTO koch_sessions(started, lesson, symbols, right) VALUES(?, ?, ?, ?)");
  if (!add.Ok()) return false;
  add.Bind(1, session.started).Bind(2, std::int64_t{session.lesson});
  add.Bind(3, std::int64_t{session.symbols}).Bind(4, std::int64_t{session.right});
  return add.Step() == SQLITE_DONE;
}

bool ReadKochSessions(sqlite3* db, std::vector<KochSession>& out) {
  Statement read(db, "SELECT started, lesson, symbols, right FROM koch_sessions ORDER BY id");
  if (!read.Ok()) return false;
  std::vector<KochSession> sessions;
  int code = SQLITE_OK;
  while ((code = read.Step()) == SQLITE_ROW) {
    sessions.push_back({read.Text(0), static_cast<int>(read.Int(1)), static_cast<int>(read.Int(2)),
                        static_cast<int>(read.Int(3))});
  }
  // out is replaced only once every row was read, so on failure the caller's vector keeps what it
  // had.
  if (code != SQLITE_DONE) return false;
  out = std::move(sessions);
  return true;
}

}  // namespace progress
