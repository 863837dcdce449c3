#pragma once
// The sending drill: a line to key (Koch groups, words, callsigns or a
// contact's line) is shown, the student keys it on the key chosen in the
// settings, the sidetone sounds through the trainer's sound and the text
// appears as it is decoded. When the key has rested a while the line is
// judged (SendingDrillModel): what was keyed under what was asked, the fist's
// timing as bars in dits against its targets, and the worst characters; the
// line goes into the student's store. A key that goes away mid-line ends the
// drill with a message, and what was keyed of the line is judged and kept.

#include <string_view>

#include "learn/learn_context.h"
#include "learning/sending_text.h"

namespace learn {

// "Straight key", "Iambic A", "Iambic B": the keyer setting as shown.
std::string_view KeyerName(int keyer);

// Runs the drill until <ESC>, the key's loss, or no key to open.
void RunSendingDrill(LearnContext& context);

// The drill on one kind of material, without the choice of it.
void RunSendingDrill(LearnContext& context, learning::SendingMaterial material);

}  // namespace learn
