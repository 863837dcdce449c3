/*
 * Cuts file bytes into lines and comma-separated items. SplitLines builds one string per line,
 * while TextLines::Iterator finds the same boundaries lazily, keeping only the current line's
 * start and end in the shared bytes. ItemReader moves a single position forward through the bytes
 * with each Next call.
 */
#include "platform/text_items.h"

namespace platform {

std::vector<std::string> SplitLines(std::string_view bytes) {
  std::vector<std::string> lines;
  std::string line;
  // The flag records whether a line has content since the last line end, so "a\n" gives {"a"}
  // while "a\n\n" gives {"a", ""}.
  bool open = false;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const char c = bytes[i];
    if (c == '\r' || c == '\n') {
      lines.push_back(std::move(line));
      line.clear();
      open = false;
      // A CR directly followed by LF counts as one line end.
      if (c == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') ++i;
    } else {
      line.push_back(c);
      open = true;
    }
  }
  if (open) lines.push_back(std::move(line));
  return lines;
}

void TextLines::Iterator::FindEnd() {
  const std::size_t end = bytes_.find_first_of("\r\n", start_);
  // A last line without a line end runs to the end of the bytes.
  end_ = end == std::string_view::npos ? bytes_.size() : end;
}

TextLines::Iterator& TextLines::Iterator::operator++() {
  std::size_t next = end_;
  if (next < bytes_.size()) {
    if (bytes_[next] == '\r' && next + 1 < bytes_.size() && bytes_[next + 1] == '\n') ++next;
    ++next;
  }
  start_ = next;
  // Past the last line, start_ equals the size, which matches end(), because equality compares
  // only start_.
  FindEnd();
  return *this;
}

std::size_t TextLines::Count() const {
  std::size_t count = 0;
  // Counting walks every line, so it costs time in proportion to the byte count.
  for (auto it = begin(); it != end(); ++it) ++count;
  return count;
}

bool ItemReader::AtEnd() const {
  // Trailing blanks and line ends hold no further item.
  for (std::size_t i = pos_; i < bytes_.size(); ++i) {
    const char c = bytes_[i];
    // Byte 0x1a also counts as trailing, so one after the last item does not make another item.
    if (c != ' ' && c != '\r' && c != '\n' && c != '\x1a') return false;
  }
  return true;
}

bool ItemReader::At(char c) const { return pos_ < bytes_.size() && bytes_[pos_] == c; }

bool ItemReader::AtSeparator() const { return pos_ >= bytes_.size() || At(',') || At('\r') || At('\n'); }

void ItemReader::EndItem() {
  if (At(',')) {
    ++pos_;
    return;
  }
  // CR, LF or CR LF is each consumed as a single separator.
  if (At('\r')) ++pos_;
  if (At('\n')) ++pos_;
}

std::string ItemReader::Next() {
  std::string item;
  while (At(' ')) ++pos_;
  const bool quoted = At('"');
  if (quoted) {
    ++pos_;
    for (; pos_ < bytes_.size() && !At('"'); ++pos_) {
      // Characters beyond kMaxItem are dropped, but scanning continues to the item's end.
      if (item.size() < kMaxItem) item.push_back(bytes_[pos_]);
    }
    // An unclosed quote makes the item run to the end of the bytes.
    if (pos_ < bytes_.size()) ++pos_;  // the closing quote
    // Whatever follows up to the separator is dropped, as the PC did.
    while (!AtSeparator()) ++pos_;
  }
  // For a quoted item the loop does nothing, since the position is already at a separator.
  for (; !AtSeparator(); ++pos_) {
    if (item.size() < kMaxItem) item.push_back(bytes_[pos_]);
  }
  EndItem();
  // A quoted item keeps its trailing spaces. Leading spaces are skipped for both kinds.
  if (!quoted) {
    while (!item.empty() && item.back() == ' ') item.pop_back();
  }
  return item;
}

}  // namespace platform
