#pragma once
// Sequential reading of text files the way the program has always read them:
// line by line, or item by item (an item ends at a comma or a line end; an
// item that begins with a double quote runs to the next double quote and may
// hold commas).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Splits file bytes into lines. CR, CR LF and a bare LF each end a line; a
// last line without a line end still counts; an empty file has no lines.
std::vector<std::string> SplitLines(std::string_view bytes);

// Reads comma-separated items from file bytes.
class ItemReader {
 public:
  // Items longer than this are cut (the rest of the item is skipped).
  static constexpr std::size_t kMaxItem = 255;

  explicit ItemReader(std::string_view bytes) : bytes_(bytes) {}
  bool AtEnd() const;
  // The next item; "" at the end.
  std::string Next();

 private:
  bool At(char c) const;
  bool AtSeparator() const;
  // Steps over the comma or the line end that closes an item.
  void EndItem();

  std::string_view bytes_;
  std::size_t pos_ = 0;
};

}  // namespace platform
