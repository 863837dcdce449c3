#include "decoding/tone_decoder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>

#include "core/tables.h"
#include "decoding/sequence_decider.h"

namespace decoding {

namespace {

using Complex = std::complex<double>;

constexpr double kScanStepHz = 10;
constexpr double kScanFrameSeconds = 0.1;
// The first window, wide enough for 60 wpm, that gives the speed.
constexpr double kFirstWindowMs = 8;
constexpr double kNarrowestWindowMs = 4;
constexpr double kWidestWindowMs = 150;
constexpr double kHysteresis = 0.1;  // of the distance from floor to tone, either side of halfway
constexpr double kLevelPull = 0.1;
// The window is changed only when the speed has moved this much, since
// each change disturbs the envelope for one window's length.
constexpr double kWindowSlack = 0.15;
// The tone's power over the noise's at the detector that the edges are
// measured from (20 dB); below it they are not.
constexpr double kLeastEdgeSignal = 100;
// Where the noise is that far below the tone, the window follows this share
// of the recent short marks and spaces: no noise to keep out, and a hand's
// short dits, which a window as long as they are blurs below the
// hysteresis, still come through.
constexpr double kQuietWindowShare = 0.6;
// Under noise the window never narrows below this share of the dit.
constexpr double kNoisyLeastWindow = 0.7;
// Idle reports to the decoder during a space, this often.
constexpr double kIdleEveryMs = 10;

double Power(std::span<const float> frame, const std::vector<double>& window, double hz, int sampleRate) {
  // Goertzel over the windowed frame.
  const double w = 2 * std::numbers::pi * hz / sampleRate;
  const double coefficient = 2 * std::cos(w);
  double s1 = 0;
  double s2 = 0;
  for (std::size_t i = 0; i < frame.size(); ++i) {
    const double s = window[i] * frame[i] + coefficient * s1 - s2;
    s2 = s1;
    s1 = s;
  }
  return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
}

// How far the tone is off `hz`: the turn of its phase between samples a few
// milliseconds apart, once mixed down and smoothed, summed over all samples
// so the tone's own power weighs each turn.
double OffsetHz(std::span<const float> samples, double hz, int sampleRate) {
  const auto smooth = static_cast<std::size_t>(std::max(1.0, std::round(sampleRate * 0.01)));
  const auto lag = static_cast<std::size_t>(std::max(1.0, std::round(sampleRate * 0.005)));
  std::vector<Complex> mixed(samples.size());
  const Complex step = std::polar(1.0, -2 * std::numbers::pi * hz / sampleRate);
  Complex phasor(1, 0);
  Complex sum(0, 0);
  std::vector<Complex> smoothed(samples.size());
  for (std::size_t i = 0; i < samples.size(); ++i) {
    mixed[i] = static_cast<double>(samples[i]) * phasor;
    phasor *= step;
    if (i % 1024 == 0) phasor /= std::abs(phasor);
    sum += mixed[i];
    if (i >= smooth) sum -= mixed[i - smooth];
    smoothed[i] = sum;
  }
  Complex turn(0, 0);
  for (std::size_t i = smooth + lag; i < samples.size(); ++i)
    turn += smoothed[i] * std::conj(smoothed[i - lag]);
  if (std::abs(turn) == 0) return 0;
  return std::arg(turn) * sampleRate / (2 * std::numbers::pi * static_cast<double>(lag));
}

// Two clusters of envelope powers, k-means from the 10th and 95th
// percentiles: the floor and the tone.
std::pair<double, double> LevelsOf(std::vector<float> values) {
  if (values.empty()) return {0, 1};
  std::sort(values.begin(), values.end());
  double low = values[values.size() / 10];
  double high = values[values.size() * 95 / 100];
  for (int round = 0; round < 12; ++round) {
    const double middle = (low + high) / 2;
    double lowSum = 0;
    double highSum = 0;
    std::size_t lowCount = 0;
    for (const float v : values) {
      if (v < middle) {
        lowSum += v;
        ++lowCount;
      } else {
        highSum += v;
      }
    }
    const std::size_t highCount = values.size() - lowCount;
    if (lowCount > 0) low = lowSum / static_cast<double>(lowCount);
    if (highCount > 0) high = highSum / static_cast<double>(highCount);
  }
  return {low, high};
}

// The whole length of the raised-cosine edges the marks were keyed with, in
// samples, from the marks' half-amplitude spans: none when the marks cannot
// tell it.
//
// A mark of keyed length L whose edges of length E lie inside it holds, in
// amplitude, L - E (each edge gives up E/2, as much as it keeps), which is
// what the detector measures at half amplitude; in power it holds
// L - 5E/4 (a raised cosine keeps 3/8 of its length squared). So with a
// the tone's amplitude after mixing down, the coherent sum C = a (L - E)
// and the energy P = 2 a^2 (L - 5E/4) = 2a C - a^2 E / 2 for every mark:
// across marks of different lengths P against C is a line of slope 2a
// whose intercept gives E. The noise's own power is taken off each
// energy; the slope and the intercept come from all marks at once, so the
// ripple of the sums mostly cancels. The edge's shape is taken to be a
// raised cosine, the trainer's and most keyers'.
std::optional<double> EdgeOf(std::span<const float> samples,
                             const std::vector<std::pair<double, double>>& marks, double pitchHz,
                             int sampleRate) {
  if (marks.size() < 4) return std::nullopt;
  const Complex step = std::polar(1.0, -2 * std::numbers::pi * pitchHz / sampleRate);
  const auto clampIndex = [&](double at) {
    return static_cast<std::size_t>(std::clamp(std::round(at), 0.0, static_cast<double>(samples.size())));
  };
  // The noise: the middle halves of the spaces between marks.
  double noiseSum = 0;
  double noiseCount = 0;
  for (std::size_t i = 1; i < marks.size(); ++i) {
    const double gap = marks[i].first - marks[i - 1].second;
    for (std::size_t k = clampIndex(marks[i - 1].second + gap / 4); k < clampIndex(marks[i].first - gap / 4);
         ++k) {
      noiseSum += static_cast<double>(samples[k]) * samples[k];
      noiseCount += 1;
    }
  }
  const double noise = noiseCount > 0 ? noiseSum / noiseCount : 0;
  std::vector<std::pair<double, double>> points;  // (C, P)
  for (std::size_t i = 0; i < marks.size(); ++i) {
    // Wide enough for the edges wherever the detector put them: an edge
    // reaches at most half the space beyond its half-amplitude point.
    double margin = std::numeric_limits<double>::max();
    if (i > 0) margin = std::min(margin, (marks[i].first - marks[i - 1].second) / 2);
    if (i + 1 < marks.size()) margin = std::min(margin, (marks[i + 1].first - marks[i].second) / 2);
    const std::size_t from = clampIndex(marks[i].first - margin);
    const std::size_t to = clampIndex(marks[i].second + margin);
    // The pitch found is a hertz or so off, which would cost a long mark's
    // coherent sum several per cent: the turn of the phase from its first
    // half to its second corrects it.
    const std::size_t middle = (from + to) / 2;
    Complex halves[2] = {{0, 0}, {0, 0}};
    Complex phasor(1, 0);
    double energy = 0;
    for (std::size_t k = from; k < to; ++k) {
      halves[k < middle ? 0 : 1] += static_cast<double>(samples[k]) * phasor;
      phasor *= step;
      energy += static_cast<double>(samples[k]) * samples[k];
    }
    const double turn = std::arg(halves[1] * std::conj(halves[0]));
    const Complex corrected =
        step * std::polar(1.0, -turn / static_cast<double>(std::max<std::size_t>(1, middle - from)));
    Complex sum(0, 0);
    phasor = Complex(1, 0);
    for (std::size_t k = from; k < to; ++k) {
      sum += static_cast<double>(samples[k]) * phasor;
      phasor *= corrected;
    }
    points.emplace_back(std::abs(sum), energy - noise * static_cast<double>(to - from));
  }
  double meanC = 0;
  double meanP = 0;
  for (const auto& [c, p] : points) {
    meanC += c;
    meanP += p;
  }
  meanC /= static_cast<double>(points.size());
  meanP /= static_cast<double>(points.size());
  double cc = 0;
  double cp = 0;
  for (const auto& [c, p] : points) {
    cc += (c - meanC) * (c - meanC);
    cp += (c - meanC) * (p - meanP);
  }
  // Marks all of one length (a text of E and T alone) give no line.
  if (cc <= 0.01 * meanC * meanC * static_cast<double>(points.size())) return std::nullopt;
  const double slope = cp / cc;
  if (slope <= 0) return std::nullopt;
  const double a = slope / 2;
  const double edge = -(meanP - slope * meanC) * 2 / (a * a);
  return edge;
}

}  // namespace

namespace {

const core::Tables& Tables() {
  static const core::Tables tables = core::FilledTables();
  return tables;
}

}  // namespace

// The detector at one pitch: samples to marks and spaces for a decoder.
class ToneDecoder::Detector {
 public:
  Detector(int sampleRate, double pitchHz, double ditMs, Decoder& decoder, bool followSpeed)
      : sampleRate_(sampleRate),
        step_(std::polar(1.0, -2 * std::numbers::pi * pitchHz / sampleRate)),
        decoder_(decoder),
        followSpeed_(followSpeed),
        ring_(static_cast<std::size_t>(std::ceil(kWidestWindowMs * sampleRate / 1000)) + 1) {
    SetSpeed(ditMs, true);
  }

  // Starts the floor and the tone's level from a stretch of sound.
  void StartLevels(std::span<const float> samples) {
    Detector probe(sampleRate_, 0, 0, decoder_, false);
    probe.step_ = step_;
    probe.window_ = window_;
    std::vector<float> envelope;
    envelope.reserve(samples.size());
    for (const float x : samples) envelope.push_back(static_cast<float>(probe.Envelope(x)));
    // The first window's worth is still filling.
    envelope.erase(
        envelope.begin(),
        envelope.begin() + std::min<std::ptrdiff_t>(window_, static_cast<std::ptrdiff_t>(envelope.size())));
    std::tie(floor_, tone_) = LevelsOf(envelope);
    // The clusters take in the window's ramps, which pull the floor up and
    // the tone down; the middles of stretches on either side, a window away
    // from any crossing, hold the levels themselves.
    const auto window = static_cast<std::size_t>(window_);
    for (int round = 0; round < 2; ++round) {
      const double middle = Level(0.5);
      double sums[2] = {0, 0};
      double counts[2] = {0, 0};
      std::size_t start = 0;
      for (std::size_t i = 1; i <= envelope.size(); ++i) {
        if (i < envelope.size() && (envelope[i] > middle) == (envelope[start] > middle)) continue;
        if (i - start >= 2 * window) {
          const int side = envelope[start] > middle ? 1 : 0;
          const std::size_t half = window / 2;
          for (std::size_t k = start + half; k < i - half; ++k) sums[side] += envelope[k];
          counts[side] += static_cast<double>(i - start - 2 * half);
        }
        start = i;
      }
      if (counts[0] > 0) floor_ = sums[0] / counts[0];
      if (counts[1] > 0) tone_ = sums[1] / counts[1];
    }
    quiet_ = tone_ - floor_ >= kLeastEdgeSignal * floor_;
  }

  void Feed(std::span<const float> samples) {
    for (const float x : samples) Step(Envelope(x));
  }

  void Finish() {
    if (mark_) {
      decoder_.Mark(Milliseconds(MsAt(static_cast<double>(n_)) - MsAt(edge_) + edgeMs_));
      TellMark(static_cast<double>(n_));
    }
    mark_ = false;
  }

  // See ToneDecoder::SettledMs; from the detector's first sample.
  double SettledMs() const {
    // A change that may yet count is placed where the envelope passed
    // halfway, which can be before the window's middle now.
    double at = CentreOf(n_ - 1);
    if (pastMiddleSince_ >= 0) at = std::min(at, CentreOf(pastMiddleSince_));
    if (crossing_) at = std::min(at, CentreOf(crossedAt_));
    if (mark_) at = std::min(at, edge_);
    return MsAt(at) - edgeMs_ / 2;
  }

  // Marks are told as keyed, from `start` samples into the sound fed.
  void TellMarks(const MarkListener* listener, std::int64_t start) {
    listener_ = listener;
    start_ = start;
  }

  // Keeps where each mark lay, in samples at its half-amplitude points.
  void KeepMarks() { keepMarks_ = true; }
  const std::vector<std::pair<double, double>>& Marks() const { return marks_; }
  // The whole length of the sound's edges: each mark is reported this much
  // longer than it is at half amplitude, each space this much shorter.
  void SetEdge(double samples) { edgeMs_ = MsAt(samples); }

  double Floor() const { return floor_; }
  double Tone() const { return tone_; }
  bool Quiet() const { return quiet_; }
  // The levels as a slot of `samples` sums them, from the window's: the
  // floor is the noise's power in the window's sum over its length squared,
  // the tone's amplitude what stands above it.
  SlotLevels LevelsOver(double samples) const {
    const auto window = static_cast<double>(window_);
    return {samples * std::sqrt(std::max(tone_ - floor_, 0.0)), std::max(floor_ * window * samples, 1e-30)};
  }

 private:
  double Envelope(float x) {
    const Complex mixed = static_cast<double>(x) * phasor_;
    phasor_ *= step_;
    if (n_ % 1024 == 0) phasor_ /= std::abs(phasor_);
    const std::size_t size = ring_.size();
    ring_[n_ % size] = mixed;
    sum_ += mixed;
    if (n_ >= window_) sum_ -= ring_[(n_ - window_) % size];
    ++n_;
    return std::norm(sum_) / static_cast<double>(window_ * window_);
  }

  // The power at which the tone's amplitude, through the noise, is `share`
  // of its full amplitude on average: noise adds its own power to the
  // tone's, so halfway in amplitude is a quarter of the way in power.
  double Level(double share) const { return floor_ + share * share * (tone_ - floor_); }

  // The middle of the window that ends at sample n (n_ - 1 once counted).
  double CentreOf(std::int64_t n) const {
    return static_cast<double>(n) - static_cast<double>(window_ - 1) / 2;
  }
  double MsAt(double sample) const { return sample * 1000 / sampleRate_; }

  void SetSpeed(double ditMs, bool force) {
    const auto wanted = static_cast<std::int64_t>(std::round(
        std::clamp(kWindowDits * ditMs, kNarrowestWindowMs, kWidestWindowMs) * sampleRate_ / 1000));
    hold_ = std::max<std::int64_t>(1, static_cast<std::int64_t>(kHoldDits * ditMs * sampleRate_ / 1000));
    if (ditMs <= 0) {
      window_ = static_cast<std::int64_t>(std::round(kFirstWindowMs * sampleRate_ / 1000));
      hold_ = window_;
      return;
    }
    if (!force &&
        std::abs(static_cast<double>(wanted - window_)) <= kWindowSlack * static_cast<double>(window_))
      return;
    window_ = std::max<std::int64_t>(1, wanted);
    // The sum over the new window, from the samples the ring still holds.
    sum_ = 0;
    const std::size_t size = ring_.size();
    for (std::int64_t k = 1; k <= std::min(window_, n_); ++k) sum_ += ring_[(n_ - k) % size];
  }

  void Step(double e) {
    const std::int64_t n = n_ - 1;
    const double middle = Level(0.5);
    const double low = Level(0.5 - kHysteresis);
    const double high = Level(0.5 + kHysteresis);
    stretch_.push_back(static_cast<float>(e));
    // A long silence keeps only its recent seconds for the floor.
    if (!crossing_ && stretch_.size() > 4 * static_cast<std::size_t>(sampleRate_))
      stretch_.erase(stretch_.begin(), stretch_.begin() + static_cast<std::ptrdiff_t>(stretch_.size() / 2));
    // A change starts where the envelope crosses its threshold and counts
    // once it has held; before that, a return past halfway calls it off.
    // The edge is where the envelope last passed halfway, not where it
    // passed the hysteresis: the window's ramp is a window long, so the
    // hysteresis alone would place every edge a tenth of a window late.
    if (!(mark_ ? e < middle : e > middle)) {
      pastMiddleSince_ = -1;
    } else if (pastMiddleSince_ < 0) {
      pastMiddleSince_ = n;
    }
    if (!crossing_) {
      if (mark_ ? e < low : e > high) {
        crossing_ = true;
        heldFrom_ = n;
        crossedAt_ = pastMiddleSince_ < 0 ? n : pastMiddleSince_;
      }
    } else if (mark_ ? e > middle : e < middle) {
      crossing_ = false;
    } else if (n - heldFrom_ >= hold_) {
      crossing_ = false;
      Switch();
    }
    if (!mark_ && seenMark_ && MsAt(static_cast<double>(n)) - idleReported_ >= kIdleEveryMs) {
      idleReported_ = MsAt(static_cast<double>(n));
      decoder_.Idle(Milliseconds(MsAt(CentreOf(n)) - MsAt(edge_) - edgeMs_));
    }
  }

  // The state changes at the crossing; the mark or space before it is done.
  void Switch() {
    const double at = CentreOf(crossedAt_);
    const std::size_t lengthSamples = stretch_.size() - static_cast<std::size_t>(n_ - crossedAt_);
    const std::optional<double> level = MiddleLevel(lengthSamples);
    // A space the window heard too short for the edges keeps half of
    // itself: it still parts its two marks.
    const double heard = MsAt(at) - MsAt(edge_);
    const double ms = mark_ ? heard + edgeMs_ : std::max(heard - edgeMs_, heard / 2);
    // The window is sized to what it hears, not to the lengths keyed.
    if (mark_ || seenMark_) {
      recent_[recentAt_ % recent_.size()] = heard;
      ++recentAt_;
    }
    if (mark_) {
      if (keepMarks_) marks_.emplace_back(edge_, at);
      decoder_.Mark(Milliseconds(ms));
      TellMark(at);
      if (level) tone_ += kLevelPull * (*level - tone_);
      if (followSpeed_) {
        if (const auto dit = decoder_.DitMs()) {
          const double heardDit = std::max(*dit - edgeMs_, *dit / 2);
          const double length = quiet_ ? kQuietWindowShare * ShortLength()
                                       : std::max(ShortLength(), kNoisyLeastWindow * heardDit);
          SetSpeed(std::min(heardDit, length), false);
        }
      }
    } else {
      if (seenMark_) decoder_.Space(Milliseconds(ms));
      if (level) floor_ += kLevelPull * (*level - floor_);
      seenMark_ = true;
    }
    mark_ = !mark_;
    pastMiddleSince_ = -1;
    edge_ = at;
    // What came since the crossing belongs to the new state.
    stretch_.erase(stretch_.begin(), stretch_.begin() + static_cast<std::ptrdiff_t>(lengthSamples));
  }

  void TellMark(double end) const {
    if (listener_ == nullptr || !*listener_) return;
    const double start = static_cast<double>(start_);
    (*listener_)(MsAt(start + edge_) - edgeMs_ / 2, MsAt(start + end) + edgeMs_ / 2);
  }

  // The first quarter of the recent marks and spaces as heard: a dit's
  // length when the speed is steady, and the new dit's soon after a
  // speed-up. The window follows this too, so a window grown longer than
  // the new dits cannot blur their gaps away and lengthen its own estimate
  // further; but under noise never below kNoisyLeastWindow of the dit
  // tracked, or the noise's own short bursts would narrow the window, let in
  // more noise and so more bursts.
  double ShortLength() const {
    const std::size_t count = std::min(recentAt_, recent_.size());
    if (count < recent_.size()) return std::numeric_limits<double>::max();
    std::array<double, kRecent> sorted = recent_;
    std::nth_element(sorted.begin(), sorted.begin() + kRecent / 4, sorted.end());
    return sorted[kRecent / 4];
  }

  // The mean envelope of the stretch's middle, away from its ramps; none
  // for a stretch too short to have a middle the window did not blur.
  std::optional<double> MiddleLevel(std::size_t length) const {
    const auto window = static_cast<std::size_t>(window_);
    if (length < 2 * window) return std::nullopt;
    double sum = 0;
    const std::size_t half = window / 2;
    for (std::size_t i = half; i < length - half; ++i) sum += stretch_[i];
    return sum / static_cast<double>(length - 2 * half);
  }

  int sampleRate_;
  Complex step_;
  Complex phasor_{1, 0};
  Decoder& decoder_;
  bool followSpeed_;
  std::vector<Complex> ring_;
  Complex sum_{0, 0};
  std::int64_t window_ = 1;
  std::int64_t hold_ = 1;
  std::int64_t n_ = 0;
  double floor_ = 0;
  double tone_ = 1;
  bool mark_ = false;
  bool seenMark_ = false;
  bool crossing_ = false;
  std::int64_t crossedAt_ = 0;
  std::int64_t pastMiddleSince_ = -1;
  std::int64_t heldFrom_ = 0;
  double edge_ = 0;  // samples, where the current state began
  double edgeMs_ = 0;
  bool keepMarks_ = false;
  const MarkListener* listener_ = nullptr;
  std::int64_t start_ = 0;
  bool quiet_ = false;  // the noise 20 dB or more below the tone at the start
  std::vector<std::pair<double, double>> marks_;
  double idleReported_ = 0;
  std::vector<float> stretch_;  // the envelope since the current state began
  static constexpr std::size_t kRecent = 16;
  std::array<double, kRecent> recent_{};
  std::size_t recentAt_ = 0;
};

// Under noise: the tone mixed down and summed over slots of a sixth of the
// dit found at the start, for the sequence decider.
class ToneDecoder::Sequence {
 public:
  // Marks are told to `listener` from `startMs` into the sound fed.
  Sequence(int sampleRate, double pitchHz, double ditMs, double edgeMs, const Detector& levels,
           Decoder& decoder, const MarkListener* listener, double startMs)
      : step_(std::polar(1.0, -2 * std::numbers::pi * pitchHz / sampleRate)),
        slotSamples_(std::max(1, static_cast<int>(std::round(ditMs / kSlotsPerDit * sampleRate / 1000)))),
        decider_(Tables(), slotSamples_ * 1000.0 / sampleRate, ditMs, edgeMs, levels.LevelsOver(slotSamples_),
                 decoder),
        startMs_(startMs) {
    decider_.OnMark([listener, startMs](double fromMs, double toMs) {
      if (*listener) (*listener)(startMs + fromMs, startMs + toMs);
    });
  }

  // See ToneDecoder::SettledMs.
  double SettledMs() const { return startMs_ + decider_.SettledMs(); }

  void Feed(std::span<const float> samples) {
    for (const float x : samples) {
      sum_ += static_cast<double>(x) * phasor_;
      phasor_ *= step_;
      if (++count_ % 1024 == 0) phasor_ /= std::abs(phasor_);
      if (count_ % slotSamples_ == 0) {
        decider_.Feed(sum_);
        sum_ = 0;
      }
    }
  }
  void Finish() { decider_.Finish(); }

 private:
  Complex step_;
  Complex phasor_{1, 0};
  Complex sum_{0, 0};
  int slotSamples_;
  std::int64_t count_ = 0;
  SequenceDecider decider_;
  double startMs_;
};

ToneDecoder::ToneDecoder(int sampleRate, Decoder& decoder) : sampleRate_(sampleRate), decoder_(decoder) {}

ToneDecoder::~ToneDecoder() = default;

void ToneDecoder::Feed(std::span<const float> samples) {
  if (finished_) return;
  if (sequence_) {
    sequence_->Feed(samples);
    return;
  }
  if (detector_) {
    detector_->Feed(samples);
    return;
  }
  for (const float x : samples) {
    if (std::abs(x) > kSilentLevel) heardSound_ = true;
  }
  // Silence before the sound is not kept: it holds no tone and no timing.
  if (!heardSound_) {
    dropped_ += static_cast<std::int64_t>(samples.size());
    return;
  }
  held_.insert(held_.end(), samples.begin(), samples.end());
  if (static_cast<double>(held_.size()) >= kFindSeconds * sampleRate_) TryFinding(false);
}

void ToneDecoder::Finish() {
  if (finished_) return;
  if (!detector_ && !held_.empty()) TryFinding(true);
  if (sequence_) {
    sequence_->Finish();
  } else if (detector_) {
    detector_->Finish();
  }
  decoder_.Finish();
  finished_ = true;
}

double ToneDecoder::SettledMs() const {
  const double before = static_cast<double>(dropped_) * 1000 / sampleRate_;
  if (sequence_) return sequence_->SettledMs();
  return detector_ ? before + detector_->SettledMs() : before;
}

AudioTrouble ToneDecoder::Trouble() const {
  if (!heardSound_) return AudioTrouble::kSilent;
  if (!detector_ || decoder_.MarkCount() == 0) return AudioTrouble::kNoTone;
  return AudioTrouble::kNone;
}

std::optional<double> ToneDecoder::SignalToNoiseDb() const {
  if (!detector_) return std::nullopt;
  const double noise = std::max(detector_->Floor(), 1e-12);
  return 10 * std::log10(std::max(detector_->Tone() - detector_->Floor(), 1e-12) / noise);
}

std::optional<double> ToneDecoder::FindPitch(std::span<const float> samples) const {
  const std::size_t frame =
      std::min(samples.size(), static_cast<std::size_t>(std::round(kScanFrameSeconds * sampleRate_)));
  if (frame < 16) return std::nullopt;
  std::vector<double> window(frame);
  for (std::size_t i = 0; i < frame; ++i)
    window[i] =
        0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(frame));
  std::vector<double> powers;
  for (double hz = kLowestPitchHz; hz <= kHighestPitchHz + 0.5; hz += kScanStepHz) {
    double power = 0;
    for (std::size_t at = 0; at + frame <= samples.size(); at += frame)
      power += Power(samples.subspan(at, frame), window, hz, sampleRate_);
    powers.push_back(power);
  }
  std::vector<double> sorted = powers;
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(sorted.size() / 2),
                   sorted.end());
  const double median = sorted[sorted.size() / 2];
  const auto peak = std::max_element(powers.begin(), powers.end());
  if (*peak <= 0 || *peak < kLeastProminence * median) return std::nullopt;
  double hz = kLowestPitchHz + kScanStepHz * static_cast<double>(peak - powers.begin());
  for (int round = 0; round < 2; ++round) hz += std::clamp(OffsetHz(samples, hz, sampleRate_), -20.0, 20.0);
  return std::clamp(hz, kLowestPitchHz - kScanStepHz, kHighestPitchHz + kScanStepHz);
}

// Looks for the tone in the held seconds. Found: the speed from two quick
// passes, then the detector starts from the first held sample. Not found:
// at the end that is the answer; before it, the older half is dropped and
// the search waits for more.
void ToneDecoder::TryFinding(bool atEnd) {
  pitchHz_ = FindPitch(held_);
  if (!pitchHz_) {
    if (!atEnd) {
      dropped_ += static_cast<std::int64_t>(held_.size() / 2);
      held_.erase(held_.begin(), held_.begin() + static_cast<std::ptrdiff_t>(held_.size() / 2));
    }
    return;
  }
  double ditMs = 0;
  std::optional<double> edge;
  // The second pass also finds the edges; a third, with them, the dit as
  // keyed, which edges long beside the dit would otherwise shorten.
  for (int pass = 0; pass < (edge ? 3 : 2); ++pass) {
    Decoder probe(Tables());
    Detector quick(sampleRate_, *pitchHz_, ditMs, probe, false);
    quick.KeepMarks();
    if (pass == 2) quick.SetEdge(*edge);
    quick.StartLevels(held_);
    quick.Feed(held_);
    quick.Finish();
    probe.Finish();
    if (const auto dit = probe.DitMs()) ditMs = *dit;
    // Under noise the sums scatter more than the edges weigh in them; there
    // the lengths stay as heard at half amplitude.
    if (pass == 1 && quick.Tone() - quick.Floor() >= kLeastEdgeSignal * quick.Floor()) {
      edge = EdgeOf(held_, quick.Marks(), *pitchHz_, sampleRate_);
      // An edge takes at most half of the shortest tone it shapes, so no
      // more than the dit that is left at half amplitude.
      if (edge) edge = std::clamp(*edge, 0.0, ditMs * sampleRate_ / 1000);
    }
  }
  detector_ = std::make_unique<Detector>(sampleRate_, *pitchHz_, ditMs, decoder_, true);
  if (edge) detector_->SetEdge(*edge);
  detector_->TellMarks(&onMark_, dropped_);
  detector_->StartLevels(held_);
  // The sequence needs a dit to lay its slots on; with too few marks to
  // give one the threshold decides.
  if (detector_->Quiet() || ditMs <= 0) {
    detector_->Feed(held_);
  } else {
    sequence_ = std::make_unique<Sequence>(sampleRate_, *pitchHz_, ditMs,
                                           edge ? *edge * 1000 / sampleRate_ : 0, *detector_, decoder_,
                                           &onMark_, static_cast<double>(dropped_) * 1000 / sampleRate_);
    sequence_->Feed(held_);
  }
  held_.clear();
  held_.shrink_to_fit();
}

AudioTrouble DecodeSamples(std::span<const float> samples, int sampleRate, Decoder& decoder) {
  ToneDecoder tones(sampleRate, decoder);
  tones.Feed(samples);
  tones.Finish();
  return tones.Trouble();
}

}  // namespace decoding
