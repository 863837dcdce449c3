#include "cli/send.h"

#include <algorithm>
#include <memory>
#include <string>

#include "cli/interrupt.h"
#include "core/tables.h"
#include "platform/temporary_file.h"

namespace cli {
namespace {

// Queued ahead of the listener: enough that a busy machine is not heard,
// little enough that memory stays small for any text.
constexpr double kAheadSeconds = 2.5;
// How long a wait runs before it looks for Ctrl+C again.
constexpr double kWatchSeconds = 0.02;

enum class Wait { kHeard, kInterrupted, kLost };

// Waits until the audio clock reaches `mark`, a little at a time so that
// Ctrl+C and a lost device are noticed at once.
Wait WaitUntil(platform::Sound& sound, double mark) {
  for (;;) {
    if (InterruptWatch::Interrupted()) return Wait::kInterrupted;
    if (sound.IsSilent()) return Wait::kLost;
    const double heard = sound.Heard();
    if (heard >= mark) return Wait::kHeard;
    sound.WaitHeard(std::min(mark, heard + kWatchSeconds));
  }
}

int Refuse(std::ostream& err, const std::string& why) { return RefuseUse(err, "send", why); }

}  // namespace

int RunSend(const MorseOptions& options, const std::filesystem::path& folder, platform::Sound& sound,
            std::ostream& err) {
  const core::Tables tables = core::FilledTables();
  const std::optional<JobText> job = PrepareJob("send", options, tables, err);
  if (!job) return kExitBadUse;
  if (sound.IsSilent()) {
    err << "morse-trainer send: no sound device: no PulseAudio or PipeWire session and no ALSA device "
           "answered\n";
    return kExitFailed;
  }
  if (!options.keyFile.empty()) {
    std::string error;
    const std::unique_ptr<platform::PendingFile> key =
        platform::PendingFile::Create(options.keyFile, job->key, error);
    if (!key || !key->Commit(error))
      return Refuse(err, "cannot write " + options.keyFile.string() + ": " + error);
  }

  const MorseSetup setup = SetupFor(options, folder);
  const InterruptWatch watch;
  double end = sound.Heard();
  Wait wait = Wait::kHeard;
  for (const char c : job->symbols) {
    for (const morse::Element& element : morse::CharacterElements(tables, c, setup.timing)) {
      end = element.IsTone() ? sound.QueueTone(setup.toneHz, element.ticks) : sound.QueuePause(element.ticks);
    }
    wait = WaitUntil(sound, end - kAheadSeconds);
    if (wait != Wait::kHeard) break;
  }
  if (wait == Wait::kHeard) wait = WaitUntil(sound, end);
  switch (wait) {
    case Wait::kHeard: return kExitOk;
    case Wait::kInterrupted: sound.Stop(); return kExitInterrupted;
    case Wait::kLost:
      err << "morse-trainer send: the sound device was lost while playing\n";
      return kExitFailed;
  }
  return kExitFailed;
}

}  // namespace cli
