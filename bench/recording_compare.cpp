// Compares a recording of a sink's monitor with the file that was played, sample
// by sample, so any player (paplay, pw-play, the trainer) can be checked the
// same way and a fault told from the program that played.
//
//   recording_compare PLAYED.wav RECORDED.(wav|raw)
//
// Both 16-bit mono at one rate; a .raw file is bare s16le. The recording is
// aligned on the first sound of each (then to the sample that fits best over
// 0.1 s), and every stretch where the two differ by more than a rounding is
// listed with its length and place in the played file: a cycle the server
// lost shows as one stretch of its length, a delay as stretches from there
// on. What the recording stopped short of is said and left out.
// Exit status: 0 when the two agree, 1 when they differ, 2 on bad input.

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr int kSoundLevel = 200;  // the first sample this loud starts the sound
constexpr int kRounding = 64;     // differences up to this are a server's rounding
constexpr long kRefineWindow = 4800;
constexpr long kRefineReach = 50;

bool ReadSamples(const std::string& path, std::vector<std::int16_t>& samples) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::size_t start = 0;
  if (path.size() > 4 && path.compare(path.size() - 4, 4, ".wav") == 0) {
    const std::size_t data = bytes.find("data", 12);
    if (bytes.compare(0, 4, "RIFF") != 0 || data == std::string::npos) return false;
    start = data + 8;
  }
  samples.clear();
  for (std::size_t i = start; i + 1 < bytes.size(); i += 2) {
    samples.push_back(static_cast<std::int16_t>(static_cast<unsigned char>(bytes[i]) |
                                                (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  }
  return true;
}

long FirstSound(const std::vector<std::int16_t>& x) {
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (std::abs(x[i]) > kSoundLevel) return static_cast<long>(i);
  }
  return -1;
}

int At(const std::vector<std::int16_t>& x, long i) {
  return i >= 0 && i < static_cast<long>(x.size()) ? x[static_cast<std::size_t>(i)] : 0;
}

// The recording's index of the played file's first sample.
long Offset(const std::vector<std::int16_t>& played, const std::vector<std::int16_t>& recorded,
            long firstPlayed, long firstRecorded) {
  long best = 0;
  double bestError = -1;
  for (long shift = -kRefineReach; shift <= kRefineReach; ++shift) {
    double error = 0;
    for (long i = 0; i < kRefineWindow; ++i) {
      const double d = At(played, firstPlayed + i) - At(recorded, firstRecorded + shift + i);
      error += d * d;
    }
    if (bestError < 0 || error < bestError) {
      bestError = error;
      best = shift;
    }
  }
  return firstRecorded + best - firstPlayed;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: recording_compare PLAYED.wav RECORDED.(wav|raw)\n");
    return 2;
  }
  std::vector<std::int16_t> played;
  std::vector<std::int16_t> recorded;
  if (!ReadSamples(argv[1], played) || !ReadSamples(argv[2], recorded)) {
    std::fprintf(stderr, "recording_compare: cannot read %s or %s as 16-bit sound\n", argv[1], argv[2]);
    return 2;
  }
  const long firstPlayed = FirstSound(played);
  const long firstRecorded = FirstSound(recorded);
  if (firstPlayed < 0 || firstRecorded < 0) {
    std::printf("no sound in the %s\n", firstPlayed < 0 ? "played file" : "recording");
    return 1;
  }
  const long offset = Offset(played, recorded, firstPlayed, firstRecorded);
  long length = static_cast<long>(played.size());
  if (length + offset > static_cast<long>(recorded.size())) {
    length = static_cast<long>(recorded.size()) - offset;
    std::printf("the recording stops %.3f s before the played sound's end: not compared\n",
                static_cast<double>(static_cast<long>(played.size()) - length) / kRate);
  }
  long stretches = 0;
  long differing = 0;
  long begin = -1;
  long end = -1;
  const auto report = [&] {
    if (begin < 0) return;
    ++stretches;
    if (stretches <= 10) {
      std::printf("  %ld samples differ at %.3f s\n", end - begin + 1, static_cast<double>(begin) / kRate);
    }
  };
  for (long i = 0; i < length; ++i) {
    if (std::abs(At(recorded, i + offset) - played[static_cast<std::size_t>(i)]) <= kRounding) continue;
    ++differing;
    // Stretches closer than a rounding's worth of samples are one.
    if (begin < 0 || i - end > kRounding) {
      report();
      begin = i;
    }
    end = i;
  }
  report();
  if (stretches > 10) std::printf("  ... %ld stretches in all\n", stretches);
  std::printf("%s: %.3f s compared, %ld stretches, %ld samples differ\n", stretches == 0 ? "SAME" : "DIFFERS",
              static_cast<double>(length) / kRate, stretches, differing);
  return stretches == 0 ? 0 : 1;
}
