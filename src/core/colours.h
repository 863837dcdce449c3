#pragma once
// The colour table every screen takes its colours from; filled from the
// colour setting "COL" or "BW" by ApplyColourScheme.

namespace core {

struct ColourScheme {
  int accentFore = 0;  // code bars while sending, on background 7
  int noteFore = 0;    // notes and the abort hint, on noteBack
  int screenBack = 0;  // the normal background (text 7 on it)
  int noteBack = 0;
  int emphasisFore = 0;  // emphasised text on 7 or on promptBack
  int promptBack = 0;    // header, prompt line and message line (text 15 on it)
  int menuFore = 0;
  int menuBack = 0;
  int menuHiFore = 0;
  int menuHiBack = 0;
  int menuHotFore = 0;
};

}  // namespace core
