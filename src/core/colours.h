#pragma once
// The colour table every screen takes its colours from; filled from the
// colour setting by ApplyColourScheme.

#include "platform/text_screen.h"

namespace core {

struct ColourScheme {
  using Colour = platform::Colour;
  Colour accentFore = Colour::kBlack;  // code bars while sending, on light grey
  Colour noteFore = Colour::kBlack;    // notes and the abort hint, on noteBack
  Colour screenBack = Colour::kBlack;  // the normal background (light grey text on it)
  Colour noteBack = Colour::kBlack;
  Colour emphasisFore = Colour::kBlack;  // emphasised text on light grey or on promptBack
  Colour promptBack = Colour::kBlack;    // header, prompt line and message line (white text on it)
  Colour menuFore = Colour::kBlack;
  Colour menuBack = Colour::kBlack;
  Colour menuHiFore = Colour::kBlack;
  Colour menuHiBack = Colour::kBlack;
  Colour menuHotFore = Colour::kBlack;
};

}  // namespace core
