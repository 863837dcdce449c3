#pragma once
// The progress screen: what the student's store holds, on pages of the
// trainer's screen. The per-symbol table is a heat map (a colour and a shade
// mark per accuracy band, so black and white shows the bands too), then the
// most frequent confusions and a bar chart of accuracy per day over the last
// 60 days, then the Koch lessons and the callsign ladder's best scores.
// <PAGE UP>/<PAGE DOWN> (or the arrows) turn the pages, <ESC> leaves.

#include "core/app.h"
#include "progress/store.h"

namespace learn {

// How many days the chart covers, the last of them today.
inline constexpr int kChartDays = 60;

// Reads the store (without making a file where there is none) and shows it
// until <ESC>.
void ShowProgress(core::App& app, progress::Store& store);

}  // namespace learn
