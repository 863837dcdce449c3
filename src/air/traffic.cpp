/*
 * Builds the text of an interfering station's next over: a contest exchange one time in four,
 * otherwise a rag-chew QSO over, with each bracketed prosign turned into the single symbol the
 * sender keys.
 */
#include "air/traffic.h"

#include <string_view>

#include "learning/traffic.h"
#include "morse/copy_check.h"

namespace air {

namespace {

// The traffic writes prosigns as they are read, "[KN]"; the sender wants
// their symbols.
std::string WithProsignSymbols(std::string_view text) {
  std::string symbols;
  symbols.reserve(text.size());
  for (std::size_t pos = 0; pos < text.size(); ++pos) {
    if (text[pos] == '[') {
      const std::size_t close = text.find(']', pos);
      // An unclosed bracket, or a bracketed name for which ProsignSymbol gives 0, is not replaced:
      // the '[' is copied as an ordinary character and the scan goes on after it.
      const char symbol =
          close == std::string_view::npos ? 0 : morse::ProsignSymbol(text.substr(pos, close - pos + 1));
      if (symbol != 0) {
        symbols.push_back(symbol);
        pos = close;
        continue;
      }
    }
    symbols.push_back(text[pos]);
  }
  return symbols;
}

}  // namespace

std::string NextOverText(learning::SeededRandom& random) {
  const learning::TrafficKind kind =
      random.Below(4) == 0 ? learning::TrafficKind::kContest : learning::TrafficKind::kQso;
  return WithProsignSymbols(learning::NextOver(random, kind));
}

}  // namespace air
