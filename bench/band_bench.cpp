// The band conditions measured: how fast a render runs with every condition
// on, and a picture of what they sound like.
//
//   band_bench speed [SECONDS]   CPU per second of audio at 48 kHz, a PARIS
//                                text with and without every condition
//   band_bench picture OUT.png   a spectrogram of a QSO with QRM and QSB
//
// Both go through cli::RenderMorse and the air layer as `render` does, but
// write nothing, so the figures are the model's alone (render_bench.sh times
// the whole command, encoding included).

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <iostream>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "air/air.h"
#include "cli/morse_job.h"
#include "support/spectrum.h"

namespace {

cli::MorseSetup SetupAt(int wpm, double toneHz) {
  cli::MorseSetup setup;
  setup.wpm = wpm;
  setup.toneHz = toneHz;
  setup.timing = morse::TimingFor(wpm, 180);
  return setup;
}

air::BandConditions Everything(int rate, double toneHz) {
  air::BandConditions c;
  c.snrDb = 0;
  c.qsbHz = 0.5;
  c.flutterHz = 10;
  c.qrmStations = 3;
  c.qrnPerSecond = 2;
  c.seed = 2026;
  c.sampleRate = rate;
  c.toneHz = toneHz;
  return c;
}

// CPU seconds to render `text`, and the seconds of audio it made.
std::pair<double, double> TimeRender(const std::string& text, const air::BandConditions* conditions) {
  // Both the plain and the band run build their own tables and setup here, so the two timings
  // differ only in the band effect passed to RenderMorse.
  const core::Tables tables = core::FilledTables();
  const cli::MorseSetup setup = SetupAt(20, 550);
  constexpr int kRate = 48000;
  // With no conditions this is null, and band.get() hands RenderMorse a null effect, which is the
  // plain run.
  std::unique_ptr<platform::AirEffect> band = conditions ? air::MakeAir(*conditions) : nullptr;
  std::int64_t samples = 0;
  double sum = 0;  // so nothing is optimised away
  // std::clock counts this process's CPU time, not wall time, so the figures stay the same on a
  // busy machine.
  const std::clock_t start = std::clock();
  cli::RenderMorse(
      tables, text, setup, kRate, kRate / 2,
      [&](std::span<const float> piece) {
        samples += static_cast<std::int64_t>(piece.size());
        // Only the first sample of each piece is read, which costs almost nothing but still uses
        // the output.
        sum += piece.front();
        return true;
      },
      {}, band.get());
  const double cpu = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  // Reading sum here keeps the rendering work from being optimised away; the space is printed only
  // if the sum happens to be exactly 12345.
  if (sum == 12345) std::cout << ' ';
  // The audio length is counted samples over the rate, e.g. 480000 samples give 10 s.
  return {cpu, static_cast<double>(samples) / kRate};
}

int Speed(double seconds) {
  // "PARIS " is 52 dits: at 20 wpm and calibration 180, 2.455 s a word.
  std::string text;
  // Each pass appends one PARIS word and adds its estimated length, so the default 600 s gives
  // ceil(600 / 2.455) = 245 words.
  for (double at = 0; at < seconds; at += 52 * morse::TimingFor(20, 180).dit.Count() / 18.2) text += "PARIS ";
  const air::BandConditions all = Everything(48000, 550);
  // Both runs render the same text, so audio divided by CPU gives comparable real-time factors.
  const auto [plainCpu, plainAudio] = TimeRender(text, nullptr);
  const auto [bandCpu, bandAudio] = TimeRender(text, &all);
  std::printf("audio: %.1f s at 48000 Hz\n", bandAudio);
  std::printf("no conditions:  %.3f s CPU, %.0f x real time\n", plainCpu, plainAudio / plainCpu);
  std::printf(
      "every condition (SNR 0 dB, QSB 0.5 Hz, flutter 10 Hz, QRM 3, QRN 2/s): %.3f s CPU, %.0f x real time\n",
      bandCpu, bandAudio / bandCpu);
  return 0;
}

// Black for the quietest, through blue and red to yellow and white.
void HeatColour(cairo_t* cr, double level) {
  // Level 0.25 gives dark blue (0, 0, 0.5), 0.5 purple (0.5, 0, 1), and 1 white, because green is
  // added to blue and blue is capped at 1.
  level = std::clamp(level, 0.0, 1.0);
  const double r = std::clamp(3 * level - 1, 0.0, 1.0);
  const double g = std::clamp(3 * level - 2, 0.0, 1.0);
  const double b = std::clamp(level < 0.5 ? 2 * level : 2 - 2 * level, 0.0, 1.0) + g;
  cairo_set_source_rgb(cr, r, g, std::min(b, 1.0));
}

int Picture(const std::string& out) {
  constexpr int kRate = 8000;
  constexpr double kTone = 600;
  const std::string qso =
      "CQ CQ DE G4ABC G4ABC K  G4ABC DE DL2XYZ DL2XYZ K  DL2XYZ DE G4ABC GM TNX FER CALL UR RST 579 579 "
      "NAME JOHN QTH LONDON HW? DL2XYZ DE G4ABC K";
  const core::Tables tables = core::FilledTables();
  air::BandConditions conditions;
  conditions.snrDb = 10;
  conditions.qsbHz = 0.3;
  conditions.qrmStations = 3;
  conditions.seed = 25;
  conditions.sampleRate = kRate;
  conditions.toneHz = kTone;
  // The seed and settings are fixed, so the picture comes out the same on every run.
  std::unique_ptr<platform::AirEffect> band = air::MakeAir(conditions);
  std::vector<float> sound;
  cli::RenderMorse(
      tables, qso, SetupAt(20, kTone), kRate, kRate,
      [&](std::span<const float> piece) {
        sound.insert(sound.end(), piece.begin(), piece.end());
        return true;
      },
      {}, band.get());

  constexpr std::size_t kWindow = 1024;
  constexpr std::size_t kHop = 512;
  constexpr double kLowHz = 200, kHighHz = 1000;
  constexpr double kFloorDb = -100, kTopDb = -10;
  // 8000 / 1024 gives 7.8125 Hz a bin, so 800 Hz of range gives 102 rows after truncation.
  const double binHz = static_cast<double>(kRate) / kWindow;
  const int rows = static_cast<int>((kHighHz - kLowHz) / binHz);
  // Frames overlap by half a window, and each column of the picture is one frame.
  const int columns = static_cast<int>((sound.size() - kWindow) / kHop);
  constexpr int kRowPixels = 3;
  constexpr int kLeft = 60, kTop = 30, kBottom = 40;
  const int width = kLeft + columns + 20;
  const int height = kTop + rows * kRowPixels + kBottom;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  std::vector<float> frame(kWindow);
  for (int column = 0; column < columns; ++column) {
    for (std::size_t n = 0; n < kWindow; ++n) {
      // A Hann window tapers the frame's edges so a keyed tone does not smear across the whole
      // band.
      const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(n) / kWindow);
      frame[n] = static_cast<float>(sound[static_cast<std::size_t>(column) * kHop + n] * hann);
    }
    const support::PowerSpectrum spectrum(frame, kRate);
    for (int row = 0; row < rows; ++row) {
      const double hz = kLowHz + row * binHz;
      // The tiny offset keeps log10 finite on a silent frame: 1e-20 gives -200 dB, which is
      // clamped to black.
      const double db = 10 * std::log10(spectrum.Between(hz - binHz / 2, hz + binHz / 2) + 1e-20);
      // -100 to -10 dB maps onto 0 to 1, so -55 dB lands at 0.5.
      HeatColour(cr, (db - kFloorDb) / (kTopDb - kFloorDb));
      // Rows are flipped so that low frequencies sit at the bottom.
      cairo_rectangle(cr, kLeft + column, kTop + (rows - 1 - row) * kRowPixels, 1, kRowPixels);
      cairo_fill(cr);
    }
  }
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_set_font_size(cr, 11);
  for (double hz = kLowHz; hz <= kHighHz; hz += 100) {
    // 200 Hz falls on the bottom edge of the plot, and 1000 Hz falls 0.4 rows above its top,
    // because the row count was truncated.
    const double y = kTop + (rows - (hz - kLowHz) / binHz) * kRowPixels;
    cairo_move_to(cr, 8, y + 4);
    cairo_show_text(cr, (std::to_string(static_cast<int>(hz)) + " Hz").c_str());
  }
  // 512 / 8000 gives 0.064 s a column, so the 10 s marks fall every 156.25 columns.
  const double secondsPerColumn = static_cast<double>(kHop) / kRate;
  for (int s = 0; s * 1.0 / secondsPerColumn < columns; s += 10) {
    cairo_move_to(cr, kLeft + s / secondsPerColumn - 6, height - kBottom + 16);
    cairo_show_text(cr, (std::to_string(s) + " s").c_str());
  }
  cairo_move_to(cr, kLeft, 18);
  cairo_show_text(cr, "A QSO at 20 wpm on 600 Hz: SNR 10 dB in 500 Hz, QSB 0.3 Hz, QRM 3, seed 25");
  // The status is kept so that the context and surface are destroyed before any error return.
  const cairo_status_t status = cairo_surface_write_to_png(surface, out.c_str());
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) {
    std::cerr << "band_bench: cannot write " << out << "\n";
    return 1;
  }
  std::printf("%s: %d x %d, %.1f s of sound\n", out.c_str(), width, height,
              static_cast<double>(sound.size()) / kRate);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // The default length is 600 s of audio; std::stod throws on a non-numeric argument.
  if (!args.empty() && args[0] == "speed") return Speed(args.size() > 1 ? std::stod(args[1]) : 600);
  if (args.size() == 2 && args[0] == "picture") return Picture(args[1]);
  std::cerr << "usage: band_bench speed [SECONDS] | band_bench picture OUT.png\n";
  // Exit status 2 marks a usage error, apart from the write failure (status 1).
  return 2;
}
