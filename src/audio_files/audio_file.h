#pragma once
// Sound files written and read through libsndfile: mono, 16-bit where the
// format has sample sizes, the encoding chosen by the name's extension.
//
// A file is written to a fresh temporary name beside its target and renamed
// over it only once complete, so a failed or interrupted render never leaves
// a half-written file, nor harms one that was there before.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/temporary_file.h"

namespace platform {

enum class AudioFileFormat { kWav, kFlac, kOgg, kOpus, kMp3 };

// The format an output name asks for (".wav", ".flac", ".ogg", ".opus",
// ".mp3", in any case); nothing for any other extension.
std::optional<AudioFileFormat> AudioFormatFor(const std::filesystem::path& name);
// Empty when this libsndfile can write the format at the rate, else why not.
std::string AudioFormatProblem(AudioFileFormat format, int sampleRate);

// Written into FLAC, Ogg (Vorbis and Opus) and MP3 files; WAV files stay
// without tags, so their bytes are the samples and the plain header alone.
struct AudioTags {
  std::string title;  // UTF-8
  std::string comment;
};
bool FormatCarriesTags(AudioFileFormat format);

class AudioFileWriter {
 public:
  // Nothing, with `error` set, when the temporary file cannot be made.
  static std::unique_ptr<AudioFileWriter> Create(const std::filesystem::path& target, AudioFileFormat format,
                                                 int sampleRate, std::string& error,
                                                 const AudioTags& tags = {});
  ~AudioFileWriter();  // removes the temporary file unless finished
  AudioFileWriter(const AudioFileWriter&) = delete;
  AudioFileWriter& operator=(const AudioFileWriter&) = delete;

  // Samples in -1..1. False when the disk refused them (see Error()).
  bool Write(std::span<const float> samples);
  // Finishes the file, ready to be put in place of the target (with other
  // files, so that all or none are); nothing when it cannot be finished.
  std::unique_ptr<PendingFile> Finish();
  const std::string& Error() const { return error_; }

 private:
  struct Handle;
  AudioFileWriter(std::filesystem::path target, std::filesystem::path temporary,
                  std::unique_ptr<Handle> handle);

  std::filesystem::path target_;
  std::filesystem::path temporary_;
  std::unique_ptr<Handle> handle_;
  bool finished_ = false;
  std::string error_;
};

struct AudioFileContents {
  int sampleRate = 0;
  int channels = 0;
  std::vector<float> samples;  // the first channel
  AudioTags tags;
};
// Decodes a whole file; nothing when libsndfile cannot read it.
std::optional<AudioFileContents> ReadAudioFile(const std::filesystem::path& name);

// Decodes a file a piece at a time (its first channel), so a long recording
// is never held whole: `rate` hears the sample rate before the first piece.
// False when libsndfile cannot read it.
using AudioPiece = std::function<void(std::span<const float>)>;
bool ReadAudioPieces(const std::filesystem::path& name, const std::function<void(int)>& rate,
                     const AudioPiece& piece);
// The same for a whole file's bytes held in memory (standard input, which
// libsndfile could read only for formats it need not seek in).
bool ReadAudioBytes(std::string_view bytes, const std::function<void(int)>& rate, const AudioPiece& piece);

}  // namespace platform
