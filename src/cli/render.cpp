/*
 * Renders a text's Morse into the sound file named by -o, with an optional key file beside it. The
 * options are checked first, then the job is prepared, and a WAV that would pass the format's size
 * limit is refused before anything is written. The band conditions become an air effect that
 * RenderMorse applies while it streams sample blocks to the writer, with a progress bar on
 * standard error. The interrupt watch starts before the writer or the key file exists. The
 * finished audio is then committed together with the key.
 */
#include "cli/render.h"

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "air/air.h"
#include "audio_files/audio_file.h"
#include "cli/interrupt.h"
#include "core/tables.h"
#include "platform/temporary_file.h"

namespace cli {
namespace {

// A WAV file's size fields are 32 bits, so no file can pass this many bytes.
constexpr std::int64_t kWavLimitBytes = 0xFFFFFFFFLL;
constexpr std::int64_t kWavHeaderBytes = 44;
constexpr auto kQuietFor = std::chrono::seconds(2);
constexpr int kBarWidth = 40;

// A bar on standard error, once a render has taken longer than a moment and
// only where someone watches it.
class ProgressBar {
 public:
  explicit ProgressBar(std::ostream& err) : err_(err), shown_(isatty(STDERR_FILENO) == 1) {}
  ~ProgressBar() {
    if (drawn_) err_ << '\n';
  }
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  void Update(double fraction) {
    // Nothing shows when standard error is not a terminal, nor during the first two seconds, so
    // short renders stay quiet.
    if (!shown_ || std::chrono::steady_clock::now() - start_ < kQuietFor) return;
    // The count is truncated: at 0.5 the bar holds 20 '#' and 20 '.'.
    const int filled = static_cast<int>(fraction * kBarWidth);
    err_ << "\rrendering [" << std::string(static_cast<std::size_t>(filled), '#')
         << std::string(static_cast<std::size_t>(kBarWidth - filled), '.') << "] "
         << static_cast<int>(fraction * 100) << " %" << std::flush;
    drawn_ = true;
  }

 private:
  std::ostream& err_;
  bool shown_;
  bool drawn_ = false;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

int Refuse(std::ostream& err, const std::string& why) { return RefuseUse(err, "render", why); }

}  // namespace

int RunRender(const MorseOptions& options, const std::filesystem::path& folder, std::ostream& err) {
  if (options.output.empty()) return Refuse(err, "give the file to write with -o FILE");
  const std::optional<platform::AudioFileFormat> format = platform::AudioFormatFor(options.output);
  if (!format) return Refuse(err, "the output name must end in .wav, .flac, .ogg, .opus or .mp3");
  if (const std::string problem = platform::AudioFormatProblem(*format, options.sampleRate);
      !problem.empty()) {
    return Refuse(err, problem);
  }

  const core::Tables tables = core::FilledTables();
  MorseSetup setup = SetupFor(options, folder);
  const std::optional<JobText> job = PrepareJob("render", options, setup, tables, folder, err);
  if (!job) return kExitBadUse;
  // The keying takes the seed the job settled on, and the band conditions below are drawn from the
  // same seed.
  setup.keying.seed = job->seed;
  if (const std::string problem = TargetProblem(options); !problem.empty()) return Refuse(err, problem);
  std::string error;
  const std::int64_t leadIn = LeadInSamples(options.leadInSeconds, options.sampleRate);
  // The size is counted at two bytes per sample, so at 48000 Hz the limit is reached after about
  // 2147483625 samples, some twelve and a half hours.
  if (*format == platform::AudioFileFormat::kWav &&
      (leadIn + MorseSampleCount(tables, job->symbols, setup, options.sampleRate)) * 2 + kWavHeaderBytes >
          kWavLimitBytes) {
    return Refuse(err, "the text is too long for a WAV file (over 4 GiB): write .flac or .ogg instead");
  }

  const air::BandConditions conditions = ConditionsFor(options, setup, job->seed, options.sampleRate);
  TellConditions(err, "render", options, conditions);
  const std::unique_ptr<platform::AirEffect> band = air::MakeAir(conditions);
  const JobTags tags = TagsFor(options, setup, *job);
  // Watched before any temporary file exists, so none outlives a signal.
  InterruptWatch watch;
  std::unique_ptr<platform::AudioFileWriter> writer = platform::AudioFileWriter::Create(
      options.output, *format, options.sampleRate, error, {tags.title, tags.comment});
  if (!writer) return Refuse(err, "cannot write " + options.output.string() + ": " + error);
  std::unique_ptr<platform::PendingFile> key;
  if (!options.keyFile.empty()) {
    key = platform::PendingFile::Create(options.keyFile, job->key, error);
    if (!key) return Refuse(err, "cannot write " + options.keyFile.string() + ": " + error);
  }

  bool written = false;
  {
    // The bar is scoped so that its closing newline is written before any message that follows.
    ProgressBar bar(err);
    // The sink returns false once a signal arrives or a write fails.
    written = RenderMorse(
        tables, job->symbols, setup, options.sampleRate, leadIn,
        [&](std::span<const float> samples) { return !watch.Interrupted() && writer->Write(samples); },
        [&](double fraction) { bar.Update(fraction); }, band.get());
  }
  // The unfinished files go with the writer and the key.
  if (watch.Interrupted()) return watch.ExitStatus();
  // Finish runs only after a complete render; otherwise the writer's error is reported.
  const std::unique_ptr<platform::PendingFile> audio = written ? writer->Finish() : nullptr;
  if (!audio) return Refuse(err, "cannot write " + options.output.string() + ": " + writer->Error());
  // This is checked again because a signal may land while the file is being finished.
  if (watch.Interrupted()) return watch.ExitStatus();
  // Both or neither: a key without its recording, or the other way round,
  // would mislead.
  if (!platform::PendingFile::CommitTogether({audio.get(), key.get()}, error))
    return Refuse(err, "cannot write " + error);
  return kExitOk;
}

}  // namespace cli
