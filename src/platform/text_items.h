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

// A text file's bytes kept whole and read line by line, cut as SplitLines
// cuts them, without a string per line: a file of a million empty lines
// costs no more memory than its bytes.
class TextLines {
 public:
  // Walks the lines in order; each is a view into the bytes.
  class Iterator {
   public:
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;

    Iterator() = default;
    Iterator(std::string_view bytes, std::size_t start) : bytes_(bytes), start_(start) { FindEnd(); }
    std::string_view operator*() const { return bytes_.substr(start_, end_ - start_); }
    Iterator& operator++();
    Iterator operator++(int) {
      Iterator before = *this;
      ++*this;
      return before;
    }
    bool operator==(const Iterator& other) const { return start_ == other.start_; }

   private:
    void FindEnd();

    std::string_view bytes_;
    std::size_t start_ = 0;  // the line's first byte; the size of the bytes at the end
    std::size_t end_ = 0;    // just past its last character, before the line end
  };

  TextLines() = default;
  explicit TextLines(std::string bytes) : bytes_(std::move(bytes)) {}

  // Lower case, as a range-for needs them.
  Iterator begin() const { return {bytes_, 0}; }            // NOLINT(readability-identifier-naming)
  Iterator end() const { return {bytes_, bytes_.size()}; }  // NOLINT(readability-identifier-naming)
  bool Empty() const { return bytes_.empty(); }
  // The bytes the lines were cut from, line ends included.
  std::size_t Size() const { return bytes_.size(); }
  std::size_t Count() const;

 private:
  std::string bytes_;
};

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
