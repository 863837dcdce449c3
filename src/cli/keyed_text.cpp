#include "cli/keyed_text.h"

namespace cli {
namespace {

// A word longer than this is keyed in parts.
constexpr std::size_t kLongestPiece = 64;
// The fist's stream of the seed, apart from the one that drew the groups.
constexpr std::uint64_t kFistStream = 0x9E3779B97F4A7C15ULL;

}  // namespace

KeyedText::KeyedText(const core::Tables& tables, std::string_view symbols, const morse::PassTiming& timing,
                     const Keying& keying)
    : tables_(tables),
      symbols_(symbols),
      timing_(timing),
      keying_(keying),
      random_(keying.seed ^ kFistStream) {}

const std::vector<morse::Element>& KeyedText::Next() {
  piece_.clear();
  if (!keying_.ByHand()) {
    if (done_ < symbols_.size()) piece_ = morse::CharacterElements(tables_, symbols_[done_++], timing_);
    return piece_;
  }
  book_.clear();
  const std::size_t start = done_;
  while (done_ < symbols_.size()) {
    const char c = symbols_[done_++];
    for (const morse::Element& element : morse::CharacterElements(tables_, c, timing_))
      book_.push_back(element);
    // Every character but the space starts with a tone: a piece may end
    // before one, never inside a silence.
    if (done_ == symbols_.size() || symbols_[done_] == ' ') continue;
    if (c == ' ' || done_ - start >= kLongestPiece) break;
  }
  piece_ = learning::KeyByHand(book_, keying_.fist, timing_.dit, random_);
  return piece_;
}

}  // namespace cli
