#pragma once
// Morse code as a list of timed elements. Only the code table and the
// timing go in, so the sender, the duration estimate and anything that
// renders Morse elsewhere count every length the same way.

#include <functional>
#include <span>
#include <string_view>
#include <vector>

#include "core/settings.h"
#include "core/tables.h"
#include "platform/sound.h"

namespace morse {

// The dit and dah lengths of one sending pass.
struct PassTiming {
  platform::Ticks dit{};
  platform::Ticks dah{};
  // The unit of the silences between characters and words, when they are
  // stretched for Farnsworth spacing; 0 keeps them in dits, as the trainer
  // always sends.
  platform::Ticks gapUnit{};
  // The silence a space adds after a character's own 3 gap units; 0 adds
  // the trainer's 6 (9 between words), the PARIS standard's 4 make 7.
  platform::Ticks wordSpace{};
};

// The calibration's timing factor: the ticks of a dit at 1 wpm on a machine
// whose calibration test took `calibration` seconds. The settings file keeps
// it beside the calibration.
float TimingFactor(int calibration);
// The timing of a pass with dits of `dit`: dahs of three.
PassTiming TimingOfDit(platform::Ticks dit);
// The timing at `wpm` words per minute on a machine calibrated to
// `calibration`, in the trainer's own single precision, so that stored
// results and rendered files keep every length to the last bit.
PassTiming TimingFor(int wpm, int calibration);
// The same for the settings in force.
PassTiming TimingFor(const core::Settings& settings);

// The gap unit that makes a standard word (PARIS and its word space: 31 dits
// of elements, 21 of gaps) last as long at `dit` as it would at `slowDit`,
// so characters keep their speed and only the spacing slows down.
platform::Ticks FarnsworthGapUnit(platform::Ticks dit, platform::Ticks slowDit);

enum class ElementKind {
  kDit,           // a short tone; a code bar is drawn or a key taken after it
  kDah,           // a long tone; likewise
  kGap,           // the silence after every tone
  kWordSpace,     // the silence of a space character; its notice follows it
  kCharacterGap,  // the silence that closes every character, space or not
};

struct Element {
  ElementKind kind;
  platform::Ticks ticks;

  bool IsTone() const { return kind == ElementKind::kDit || kind == ElementKind::kDah; }
  bool operator==(const Element&) const = default;
};

// One character as it is already cased; one missing from the table is sent
// as a single dah. The silence after a character comes to 3 gap units (its
// last tone's own gap included) and a space adds 6 more (or the timing's
// wordSpace): 9 between words.
std::vector<Element> CharacterElements(const core::Tables& tables, char c, const PassTiming& timing);
// A whole text, each character upper-cased first.
std::vector<Element> TextElements(const core::Tables& tables, std::string_view text,
                                  const PassTiming& timing);

// How much sound a pass sent straight through keeps queued beyond what the
// screen shows: a stall of this program shorter than this is not heard. More
// than the audio device holds, so that it stays full meanwhile, and little
// enough that memory stays small for any text.
inline constexpr platform::AudioSeconds kQueueAhead{2.5};

// Queues the elements, tones at `frequencyHz`, and returns the mark of the
// last. `queued`, when given, hears of each element with its mark as it is
// queued, and may queue more sound behind it.
using ElementQueued = std::function<void(const Element& element, platform::AudioSeconds mark)>;
platform::AudioSeconds QueueElements(platform::Sound& sound, double frequencyHz,
                                     std::span<const Element> elements, const ElementQueued& queued = {});

}  // namespace morse
