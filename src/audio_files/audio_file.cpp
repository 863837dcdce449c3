/*
 * Writes and reads mono audio files through libsndfile. A writer opens a temporary file beside the
 * target and takes float samples through Write. Finish flushes, syncs and closes the temporary and
 * returns it as a PendingFile for the target; a writer destroyed without a successful Finish
 * deletes its temporary. The readers keep only the first channel of each frame. They either gather
 * the whole file with its title and comment tags, or pass it in pieces to a callback, from a path
 * or from bytes in memory through virtual I/O.
 */
#include "audio_files/audio_file.h"

#include <sndfile.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <system_error>

#include "platform/temporary_file.h"

namespace platform {
namespace {

// Maps each format to a libsndfile container and encoding; WAV and FLAC are 16-bit PCM.
int SndfileFormat(AudioFileFormat format) {
  switch (format) {
    case AudioFileFormat::kWav: return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    case AudioFileFormat::kFlac: return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    case AudioFileFormat::kOgg: return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case AudioFileFormat::kOpus: return SF_FORMAT_OGG | SF_FORMAT_OPUS;
    case AudioFileFormat::kMp3: return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
  }
  return 0;
}

// There is always one channel, so Write's sample count is also its frame count.
SF_INFO Info(AudioFileFormat format, int sampleRate) {
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = 1;
  info.format = SndfileFormat(format);
  return info;
}

}  // namespace

struct AudioFileWriter::Handle {
  SNDFILE* file = nullptr;
  int fd = -1;
};

std::optional<AudioFileFormat> AudioFormatFor(const std::filesystem::path& name) {
  // Case is ignored, so "Song.WAV" gives kWav; no extension or any other extension gives nullopt.
  std::string extension = name.extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (extension == ".wav") return AudioFileFormat::kWav;
  if (extension == ".flac") return AudioFileFormat::kFlac;
  if (extension == ".ogg") return AudioFileFormat::kOgg;
  if (extension == ".opus") return AudioFileFormat::kOpus;
  if (extension == ".mp3") return AudioFileFormat::kMp3;
  return std::nullopt;
}

std::string AudioFormatProblem(AudioFileFormat format, int sampleRate) {
  // Opus at any rate other than 48000 is refused before libsndfile is asked. Otherwise an empty
  // answer means sf_format_check accepted the format at this rate.
  if (format == AudioFileFormat::kOpus && sampleRate != 48000)
    return "Opus files are written at 48000 Hz only";
  SF_INFO info = Info(format, sampleRate);
  if (sf_format_check(&info) == 0) {
    return "this system's libsndfile cannot write that format at " + std::to_string(sampleRate) + " Hz";
  }
  return "";
}

// WAV files get no title or comment tags.
bool FormatCarriesTags(AudioFileFormat format) { return format != AudioFileFormat::kWav; }

std::unique_ptr<AudioFileWriter> AudioFileWriter::Create(const std::filesystem::path& target,
                                                         AudioFileFormat format, int sampleRate,
                                                         std::string& error, const AudioTags& tags) {
  std::filesystem::path temporary;
  const int fd = CreateTemporaryBeside(target, temporary, error);
  if (fd < 0) return nullptr;
  SF_INFO info = Info(format, sampleRate);
  // SF_FALSE keeps libsndfile from closing the descriptor, so Finish can fsync and close it
  // itself.
  SNDFILE* file = sf_open_fd(fd, SFM_WRITE, &info, SF_FALSE);
  if (file == nullptr) {
    // No writer exists yet whose destructor could clean up, so the descriptor and the temporary
    // are removed here.
    error = sf_strerror(nullptr);
    ::close(fd);
    ::unlink(temporary.c_str());
    return nullptr;
  }
  // With clipping on, samples beyond ±1.0 saturate instead of wrapping when converted to integer
  // formats.
  sf_command(file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  // Tags go in before the first sample, the only time every format takes them;
  // one refused costs nothing but the tag.
  if (FormatCarriesTags(format)) {
    if (!tags.title.empty()) sf_set_string(file, SF_STR_TITLE, tags.title.c_str());
    if (!tags.comment.empty()) sf_set_string(file, SF_STR_COMMENT, tags.comment.c_str());
  }
  auto handle = std::make_unique<Handle>();
  handle->file = file;
  handle->fd = fd;
  return std::unique_ptr<AudioFileWriter>(new AudioFileWriter(target, temporary, std::move(handle)));
}

AudioFileWriter::AudioFileWriter(std::filesystem::path target, std::filesystem::path temporary,
                                 std::unique_ptr<Handle> handle)
    : target_(std::move(target)), temporary_(std::move(temporary)), handle_(std::move(handle)) {}

AudioFileWriter::~AudioFileWriter() {
  // This runs for a writer abandoned before Finish or one whose Finish failed: whatever is still
  // open is closed and the temporary is deleted.
  if (handle_->file != nullptr) sf_close(handle_->file);
  if (handle_->fd >= 0) ::close(handle_->fd);
  if (!finished_) ::unlink(temporary_.c_str());
}

bool AudioFileWriter::Write(std::span<const float> samples) {
  // An empty span counts as success with nothing written. A short write records libsndfile's
  // message and returns false.
  if (samples.empty()) return true;
  const auto wanted = static_cast<sf_count_t>(samples.size());
  if (sf_write_float(handle_->file, samples.data(), wanted) == wanted) return true;
  error_ = sf_strerror(handle_->file);
  return false;
}

std::unique_ptr<PendingFile> AudioFileWriter::Finish() {
  sf_write_sync(handle_->file);
  // If sf_close fails, fd stays open and finished_ stays false, so the destructor closes the
  // descriptor and deletes the temporary.
  const int closed = sf_close(handle_->file);
  handle_->file = nullptr;
  if (closed != 0) {
    error_ = sf_error_number(closed);
    return nullptr;
  }
  // Both calls are made even when fsync fails, so the descriptor is released either way; fd
  // becomes -1 so the destructor does not close it twice.
  const bool synced = ::fsync(handle_->fd) == 0;
  const bool released = ::close(handle_->fd) == 0;
  handle_->fd = -1;
  if (!synced || !released) {
    error_ = std::generic_category().message(errno);
    return nullptr;
  }
  // From here the destructor leaves the temporary alone, and it passes to the PendingFile that
  // Adopt returns.
  finished_ = true;
  return PendingFile::Adopt(target_, temporary_);
}

std::optional<AudioFileContents> ReadAudioFile(const std::filesystem::path& name) {
  SF_INFO info{};
  SNDFILE* file = sf_open(name.c_str(), SFM_READ, &info);
  if (file == nullptr) return std::nullopt;
  AudioFileContents contents;
  contents.sampleRate = info.samplerate;
  contents.channels = info.channels;
  // A tag the file lacks becomes an empty string.
  const auto tag = [file](int which) {
    const char* text = sf_get_string(file, which);
    return text == nullptr ? std::string() : std::string(text);
  };
  contents.tags = {tag(SF_STR_TITLE), tag(SF_STR_COMMENT)};
  // The buffer holds 4096 frames of every channel, sized for at least one channel even if the
  // count is zero.
  std::vector<float> frames(static_cast<std::size_t>(4096 * std::max(info.channels, 1)));
  for (;;) {
    const sf_count_t got = sf_readf_float(file, frames.data(), 4096);
    if (got <= 0) break;
    for (sf_count_t i = 0; i < got; ++i) {
      // Only the first sample of each frame is kept, found at index i*channels.
      contents.samples.push_back(frames[static_cast<std::size_t>(i * info.channels)]);
    }
  }
  sf_close(file);
  return contents;
}

namespace {

// The path reader and the memory reader both use this. It closes file on every path except a null
// open, and a file with no channels or a zero rate is closed and refused before rate is called.
bool ReadPieces(SNDFILE* file, const SF_INFO& info, const std::function<void(int)>& rate,
                const AudioPiece& piece) {
  if (file == nullptr) return false;
  if (info.channels < 1 || info.samplerate < 1) {
    sf_close(file);
    return false;
  }
  // rate hears the sample rate once, before any piece arrives.
  rate(info.samplerate);
  constexpr sf_count_t kFrames = 4096;
  std::vector<float> frames(static_cast<std::size_t>(kFrames * info.channels));
  std::vector<float> first(static_cast<std::size_t>(kFrames));
  for (;;) {
    const sf_count_t got = sf_readf_float(file, frames.data(), kFrames);
    if (got <= 0) break;
    for (sf_count_t i = 0; i < got; ++i)
      first[static_cast<std::size_t>(i)] = frames[static_cast<std::size_t>(i * info.channels)];
    // Each piece is a view into one reused buffer and is valid only during the call. The last
    // piece may be short: 10000 frames arrive as 4096, 4096 and 1808.
    piece(std::span<const float>(first).first(static_cast<std::size_t>(got)));
  }
  sf_close(file);
  return true;
}

// libsndfile's virtual I/O over bytes in memory.
struct Bytes {
  std::string_view data;
  sf_count_t at = 0;
};
sf_count_t BytesLength(void* user) { return static_cast<sf_count_t>(static_cast<Bytes*>(user)->data.size()); }
// Seeks are clamped to [0, size] instead of failing. On 100 bytes, SEEK_END with -10 lands at 90,
// and with +5 it stays at 100.
sf_count_t BytesSeek(sf_count_t offset, int whence, void* user) {
  auto* b = static_cast<Bytes*>(user);
  const auto size = static_cast<sf_count_t>(b->data.size());
  sf_count_t to = offset;
  if (whence == SEEK_CUR) to += b->at;
  if (whence == SEEK_END) to += size;
  b->at = std::clamp<sf_count_t>(to, 0, size);
  return b->at;
}
sf_count_t BytesRead(void* into, sf_count_t count, void* user) {
  auto* b = static_cast<Bytes*>(user);
  // Copies up to count bytes of what remains; at the end it returns 0, which libsndfile takes as
  // end of data.
  const sf_count_t n = std::clamp<sf_count_t>(static_cast<sf_count_t>(b->data.size()) - b->at, 0, count);
  std::copy_n(b->data.data() + b->at, n, static_cast<char*>(into));
  b->at += n;
  return n;
}
// The stream is read-only, so every write reports nothing written.
sf_count_t BytesWrite(const void* /*from*/, sf_count_t /*count*/, void* /*user*/) { return 0; }
sf_count_t BytesTell(void* user) { return static_cast<Bytes*>(user)->at; }

}  // namespace

bool ReadAudioPieces(const std::filesystem::path& name, const std::function<void(int)>& rate,
                     const AudioPiece& piece) {
  SF_INFO info{};
  SNDFILE* file = sf_open(name.c_str(), SFM_READ, &info);
  return ReadPieces(file, info, rate, piece);
}

bool ReadAudioBytes(std::string_view bytes, const std::function<void(int)>& rate, const AudioPiece& piece) {
  SF_VIRTUAL_IO io{BytesLength, BytesSeek, BytesRead, BytesWrite, BytesTell};
  // source lives on this stack frame and ReadPieces is done with it before returning, so
  // libsndfile's pointer to it never outlives it.
  Bytes source{bytes, 0};
  SF_INFO info{};
  SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &source);
  return ReadPieces(file, info, rate, piece);
}

}  // namespace platform
