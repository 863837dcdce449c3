#include "cli/send.h"

#include <memory>
#include <string>

#include "cli/interrupt.h"
#include "core/tables.h"
#include "morse/elements.h"
#include "platform/audio_timeline.h"
#include "platform/temporary_file.h"

namespace cli {
namespace {

int Refuse(std::ostream& err, const std::string& why) { return RefuseUse(err, "send", why); }

}  // namespace

int RunSend(const MorseOptions& options, const std::filesystem::path& folder, platform::Sound& sound,
            std::ostream& err, const SendSound& asked, const AirMaker& air) {
  const core::Tables tables = core::FilledTables();
  MorseSetup setup = SetupFor(options, folder);
  const std::optional<JobText> job = PrepareJob("send", options, setup, tables, folder, err);
  if (!job) return kExitBadUse;
  setup.keying.seed = job->seed;
  if (const std::string problem = TargetProblem(options); !problem.empty()) return Refuse(err, problem);
  const air::BandConditions conditions = ConditionsFor(options, setup, job->seed, platform::kAudioSampleRate);
  TellConditions(err, "send", options, conditions);
  // Silence asked for cannot be lost.
  const bool needsDevice = !asked.silence;
  if (needsDevice && sound.IsSilent()) {
    err << "morse-trainer send: no sound device: " << asked.noDevice << "\n";
    return kExitFailed;
  }
  // Watched before the key's temporary file exists, so none outlives a signal.
  InterruptWatch watch;
  if (!options.keyFile.empty()) {
    std::string error;
    const std::unique_ptr<platform::PendingFile> key =
        platform::PendingFile::Create(options.keyFile, job->key, error);
    if (!key) return Refuse(err, "cannot write " + options.keyFile.string() + ": " + error);
    if (!key->Commit(error)) return Refuse(err, "cannot write " + error);
  }

  // A signal and a lost device end a wait at once; a signal also silences
  // what is queued.
  sound.SetWaitWatch({.fd = watch.Fd(),
                      .onReady =
                          [&] {
                            if (watch.Interrupted()) sound.Stop();
                          },
                      .endOnLoss = needsDevice});
  // The rise only for this text: the sound is the caller's.
  if (setup.keying.riseMs > 0) sound.SetRise(setup.keying.riseMs / 1000);
  struct WatchReset {
    platform::Sound& sound;
    ~WatchReset() {
      sound.SetWaitWatch({});
      sound.SetRise(0);
    }
  } watchReset{sound};
  const auto lost = [&] { return needsDevice && sound.IsSilent(); };
  const auto stopped = [&] { return watch.Interrupted() || lost(); };

  platform::AudioSeconds end = sound.Heard();
  // The bed swells in before the first tone and fades out after the last.
  std::unique_ptr<platform::AirEffect> effect = air && conditions.Any() ? air(conditions) : nullptr;
  const bool onAir = effect != nullptr;
  if (onAir) {
    sound.SetAir(std::move(effect));
    end = sound.QueuePause(platform::ToTicks(platform::AudioSeconds(platform::kAirSwellSeconds)));
  }
  KeyedText text(tables, job->symbols, setup.timing, setup.keying);
  for (const std::vector<morse::Element>* piece = &text.Next(); !piece->empty(); piece = &text.Next()) {
    end = morse::QueueElements(sound, setup.toneHz, *piece);
    sound.WaitHeard(end - morse::kQueueAhead);
    if (stopped()) break;
  }
  if (!stopped()) sound.WaitHeard(end);
  if (onAir && !stopped()) sound.EndAir();
  if (watch.Interrupted()) {
    sound.Stop();
    return watch.ExitStatus();
  }
  if (lost()) {
    err << "morse-trainer send: the sound device was lost while playing\n";
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace cli
