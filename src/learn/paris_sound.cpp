/*
 * Turns a group's symbols into tone and gap elements at PARIS timing, lets the fist reshape their
 * lengths, and queues them on the sound. It records the audio mark of every queued element and
 * returns the marks of each character's last tone, plus the group's end.
 */
#include "learn/paris_sound.h"

#include <utility>
#include <vector>

namespace learn {

// Milliseconds become seconds and then ticks, truncated toward zero by the conversion.
platform::Ticks TicksOfMs(double ms) { return platform::Ticks(ms / 1000.0 * platform::kTicksPerSecond); }

QueuedGroup QueueGroup(core::App& app, std::string_view symbols, const learning::ParisTiming& timing,
                       double toneHz, double gapAfterMs, DrillFist& fist) {
  const morse::PassTiming pass = learning::ParisPassTiming(timing);
  std::vector<morse::Element> elements;
  // Each character's last tone, whose end a response time counts from.
  std::vector<std::size_t> lastTones;
  for (const char symbol : symbols) {
    // Starts at the character's first element, so a character with no tone keeps that index.
    std::size_t last = elements.size();
    for (const morse::Element& element : morse::CharacterElements(app.tables, symbol, pass)) {
      if (element.IsTone()) last = elements.size();
      elements.push_back(element);
    }
    lastTones.push_back(last);
  }
  if (gapAfterMs > 0) elements.push_back({morse::ElementKind::kGap, TicksOfMs(gapAfterMs)});
  // The fist changes lengths only: each character's last tone keeps its place.
  elements = fist.Key(std::move(elements), pass.dit);
  std::vector<platform::AudioSeconds> marks;
  marks.reserve(elements.size());
  QueuedGroup queued;
  queued.end = morse::QueueElements(
      app.sound, toneHz, elements,
      [&marks](const morse::Element& /*element*/, platform::AudioSeconds mark) { marks.push_back(mark); });
  // marks gets one entry per queued element in order, and the fist keeps the element count, so the
  // indices saved before keying still pick each character's last tone.
  for (const std::size_t last : lastTones) queued.characterEnds.push_back(marks[last]);
  return queued;
}

}  // namespace learn
