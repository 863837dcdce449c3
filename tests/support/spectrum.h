#pragma once
// A plain power spectrum for the tests that measure sound by frequency, kept
// apart from anything the program itself computes: a radix-2 FFT of the
// samples, zero-padded to a power of two.

#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <span>
#include <utility>
#include <vector>

namespace support {

class PowerSpectrum {
 public:
  // Bin k holds the power at k * rate / size; the bins of a real signal's
  // positive frequencies add up to its mean power (Parseval), both sides
  // counted.
  PowerSpectrum(std::span<const float> samples, double rate) : rate_(rate) {
    std::size_t size = 1;
    while (size < samples.size()) size *= 2;
    std::vector<std::complex<double>> x(size);
    for (std::size_t n = 0; n < samples.size(); ++n) x[n] = samples[n];
    Transform(x);
    power_.resize(size / 2 + 1);
    // The mean over the samples given, not the padding.
    const double scale = 1.0 / (static_cast<double>(size) * static_cast<double>(samples.size()));
    for (std::size_t k = 0; k <= size / 2; ++k) {
      const double both = (k == 0 || k == size / 2) ? 1 : 2;
      power_[k] = both * std::norm(x[k]) * scale;
    }
    binHz_ = rate / static_cast<double>(size);
  }

  // The mean power between `lowHz` and `highHz`, as a brick-wall filter
  // passes it.
  double Between(double lowHz, double highHz) const {
    double sum = 0;
    for (std::size_t k = 0; k < power_.size(); ++k) {
      const double hz = static_cast<double>(k) * binHz_;
      if (hz >= lowHz && hz <= highHz) sum += power_[k];
    }
    return sum;
  }
  double Total() const { return Between(0, rate_); }
  // The centre of the power between the two: where a carrier with
  // sidebands either side of it stands.
  double CentreBetween(double lowHz, double highHz) const {
    double sum = 0, moment = 0;
    for (std::size_t k = 0; k < power_.size(); ++k) {
      const double hz = static_cast<double>(k) * binHz_;
      if (hz >= lowHz && hz <= highHz) {
        sum += power_[k];
        moment += power_[k] * hz;
      }
    }
    return sum > 0 ? moment / sum : (lowHz + highHz) / 2;
  }

 private:
  static void Transform(std::vector<std::complex<double>>& x) {
    const std::size_t size = x.size();
    for (std::size_t i = 1, j = 0; i < size; ++i) {
      std::size_t bit = size >> 1;
      for (; (j & bit) != 0; bit >>= 1) j ^= bit;
      j ^= bit;
      if (i < j) std::swap(x[i], x[j]);
    }
    for (std::size_t length = 2; length <= size; length *= 2) {
      const std::complex<double> turn = std::polar(1.0, -2 * std::numbers::pi / static_cast<double>(length));
      for (std::size_t start = 0; start < size; start += length) {
        std::complex<double> w = 1;
        for (std::size_t k = 0; k < length / 2; ++k) {
          const std::complex<double> a = x[start + k];
          const std::complex<double> b = x[start + k + length / 2] * w;
          x[start + k] = a + b;
          x[start + k + length / 2] = a - b;
          w *= turn;
        }
      }
    }
  }

  double rate_;
  double binHz_ = 1;
  std::vector<double> power_;
};

}  // namespace support
