#include "ui/window.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace ui {
namespace {

// The seventeen characters (code page 437) a frame style is drawn with.
struct Frame {
  std::uint8_t topLeft, topRight, bottomLeft, bottomRight, side, edge;
  std::uint8_t leftJoin, rightJoin, topJoin, bottomJoin, cross, titleOpener, titleCloser;
  std::uint8_t innerSide, innerEdge, innerTopJoin, innerBottomJoin;
};

constexpr std::array<Frame, 6> kFrames = {{
    {218, 191, 192, 217, 179, 196, 195, 180, 194, 193, 197, 180, 195, 179, 196, 194, 193},
    {201, 187, 200, 188, 186, 205, 204, 185, 203, 202, 206, 185, 204, 186, 205, 203, 202},
    {214, 183, 211, 189, 186, 196, 199, 182, 210, 208, 215, 180, 195, 186, 196, 210, 208},
    {213, 184, 212, 190, 179, 205, 198, 181, 209, 207, 216, 181, 198, 179, 205, 209, 207},
    {201, 187, 200, 188, 186, 205, 199, 182, 209, 207, 197, 181, 198, 179, 196, 194, 193},
    {218, 191, 192, 217, 179, 196, 198, 181, 210, 208, 206, 180, 195, 186, 205, 203, 202},
}};

constexpr std::uint8_t kFullBlock = 219;

struct Box {
  int top, left, bottom, right;
};

int ClampPosition(double value, int low, int high) {
  const long rounded = std::lround(value);
  return static_cast<int>(std::clamp<long>(rounded, low, high));
}

std::string Repeat(std::uint8_t ch, int count) {
  return std::string(static_cast<std::size_t>(std::max(count, 0)), static_cast<char>(ch));
}

std::string Chars(std::initializer_list<std::uint8_t> chars) {
  std::string text;
  for (std::uint8_t c : chars) text.push_back(static_cast<char>(c));
  return text;
}

// The pieces every row string is made of, for one window.
class RowBuilder {
 public:
  RowBuilder(const Frame& frame, int innerWidth) : f_(frame), w_(innerWidth) {
    if (w_ % 2 == 1) {
      a_ = b_ = (w_ - 1) / 2;
    } else {
      a_ = w_ / 2;
      b_ = a_ - 1;
    }
  }
  std::string Plain() const { return Chars({f_.side}) + Repeat(' ', w_) + Chars({f_.side}); }
  std::string Split() const {
    return Chars({f_.side}) + Repeat(' ', a_) + Chars({f_.innerSide}) + Repeat(' ', b_) + Chars({f_.side});
  }
  std::string FullBar() const {
    return Chars({f_.leftJoin}) + Repeat(f_.innerEdge, w_) + Chars({f_.rightJoin});
  }
  std::string SplitBar(std::uint8_t join) const {
    return Chars({f_.leftJoin}) + Repeat(f_.innerEdge, a_) + Chars({join}) + Repeat(f_.innerEdge, b_) +
           Chars({f_.rightJoin});
  }
  std::string Top() const { return Chars({f_.topLeft}) + Repeat(f_.edge, w_) + Chars({f_.topRight}); }
  std::string Bottom() const {
    return Chars({f_.bottomLeft}) + Repeat(f_.edge, w_) + Chars({f_.bottomRight});
  }
  std::string TopJoined() const {
    return Chars({f_.topLeft}) + Repeat(f_.edge, a_) + Chars({f_.topJoin}) + Repeat(f_.edge, b_) +
           Chars({f_.topRight});
  }
  std::string BottomJoined() const {
    return Chars({f_.bottomLeft}) + Repeat(f_.edge, a_) + Chars({f_.bottomJoin}) + Repeat(f_.edge, b_) +
           Chars({f_.bottomRight});
  }

 private:
  const Frame& f_;
  int w_, a_ = 0, b_ = 0;
};

// A layout the window is too small for falls back to the plain one.
int FittingLayout(int layout, int height, int innerWidth) {
  static constexpr std::array<int, 10> kMinRows = {2, 6, 4, 4, 2, 3, 3, 4, 4, 6};
  static constexpr std::array<bool, 10> kSplit = {false, false, false, false, true,
                                                  false, true,  true,  true,  true};
  const auto index = static_cast<std::size_t>(layout);
  if (height < kMinRows[index]) return 0;
  if (kSplit[index] && innerWidth < 1) return 0;
  return layout;
}

// Window row k (1..h) of a layout; m + 1 is the middle bar of stacked panes.
std::string LayoutRow(const RowBuilder& b, const Frame& frame, int layout, int k, int h) {
  const int m = h / 2;
  const bool split = layout == 4 || layout == 6 || layout == 7 || layout == 8 || layout == 9;
  const bool joinedTop = layout == 4 || layout == 6 || layout == 8;
  const bool joinedBottom = layout == 4 || layout == 6 || layout == 7;
  const bool headerBar = layout == 1 || layout == 2 || layout == 7 || layout == 9;
  const bool footerBar = layout == 1 || layout == 3 || layout == 8 || layout == 9;
  if (k == 1) return joinedTop ? b.TopJoined() : b.Top();
  if (k == h) return joinedBottom ? b.BottomJoined() : b.Bottom();
  if (headerBar && k == 2) return b.Plain();
  if (headerBar && k == 3) return split ? b.SplitBar(frame.innerTopJoin) : b.FullBar();
  if (footerBar && k == h - 1) return b.Plain();
  if (footerBar && k == h - 2) return split ? b.SplitBar(frame.innerBottomJoin) : b.FullBar();
  if (layout == 5 && k == m + 1) return b.FullBar();
  if (layout == 6 && k == m + 1) return b.SplitBar(frame.cross);
  return split ? b.Split() : b.Plain();
}

std::vector<std::string> BuildRows(const Frame& frame, int layout, int height, int innerWidth) {
  const RowBuilder builder(frame, innerWidth);
  std::vector<std::string> rows;
  for (int k = 1; k <= height; ++k) rows.push_back(LayoutRow(builder, frame, layout, k, height));
  return rows;
}

void PrintPlainFrame(core::App& app, const Frame& frame, const Box& box) {
  const std::vector<std::string> rows =
      BuildRows(frame, 0, box.bottom - box.top + 1, box.right - box.left - 1);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    app.screen.Locate(box.top + static_cast<int>(k), box.left);
    app.screen.Print(rows[k]);
  }
}

// A box growing from the middle of the window to its full size.
void OpeningEffect(core::App& app, const Frame& frame, const Box& window, int effect) {
  int step = effect == 2 ? 3 : 1;
  if (effect == 1) step = std::max(1, (window.right - window.left) / std::max(1, window.bottom - window.top));
  Box box{};
  box.left = box.right = window.left + (window.right - window.left) / 2;
  box.top = box.bottom = window.top + (window.bottom - window.top) / 2;
  while (box.left > window.left + 1 || box.top > window.top + 1) {
    if (box.left > window.left) box.left -= step;
    if (box.right < window.right) box.right += step;
    if (box.top > window.top) --box.top;
    if (box.bottom < window.bottom) ++box.bottom;
    if (box.left < window.left) {
      box.left = window.left;
      box.right = window.right;
    }
    if (box.top < window.top) {
      box.top = window.top;
      box.bottom = window.bottom;
    }
    box.right = std::min(box.right, window.right);
    box.bottom = std::min(box.bottom, window.bottom);
    if (box.right > box.left && box.bottom > box.top) PrintPlainFrame(app, frame, box);
  }
}

void SetShadowCell(platform::TextScreen& screen, int row, int col, bool attributeOnly, std::uint8_t attr) {
  if (row < 1 || row > platform::TextScreen::kRows || col < 1 || col > screen.Cols()) return;
  platform::Cell cell = screen.CellAt(row, col);
  if (!attributeOnly) cell.ch = kFullBlock;
  cell.attr = attr;
  screen.SetCell(row, col, cell);
}

// Cells that would fall off the screen are left out.
void DrawShadow(core::App& app, const Box& box, int shadow) {
  const bool attributeOnly = shadow == 16;
  const std::uint8_t attr = attributeOnly ? platform::MakeAttr(7, 0) : platform::MakeAttr(shadow, 0);
  for (int row = box.top + 1; row <= box.bottom + 1; ++row) {
    SetShadowCell(app.screen, row, box.right + 1, attributeOnly, attr);
    SetShadowCell(app.screen, row, box.right + 2, attributeOnly, attr);
  }
  const int lastCol = attributeOnly ? box.right + 2 : box.right + 1;
  for (int col = box.left + 2; col <= lastCol; ++col) {
    SetShadowCell(app.screen, box.bottom + 1, col, attributeOnly, attr);
  }
}

}  // namespace

void DrawWindow(core::App& app, double top, double left, double bottom, double right, int foreground,
                int background, int layout, int frameStyle, int shadow, int effect, std::string_view title) {
  Box box{ClampPosition(top, 1, 22), ClampPosition(left, 1, 79), ClampPosition(bottom, 2, 25),
          ClampPosition(right, 2, 80)};
  // Windows turned inside out are a caller's fault; draw the smallest sane one.
  if (box.bottom <= box.top) box.bottom = box.top + 1;
  if (box.right <= box.left) box.right = box.left + 1;
  if (foreground < 0 || foreground > 15) foreground = 7;
  if (background < 0 || background > 7) background = 0;
  if (layout < 0 || layout > 9) layout = 0;
  if (frameStyle < 0 || frameStyle > 5) frameStyle = 0;
  if (shadow > 16) shadow = -1;
  if (effect < 0 || effect > 3) effect = 0;
  if (static_cast<int>(title.size()) > box.right - box.left - 4) title = {};

  const Frame& frame = kFrames[static_cast<std::size_t>(frameStyle)];
  const int height = box.bottom - box.top + 1;
  const int innerWidth = box.right - box.left - 1;
  const int fitting = FittingLayout(layout, height, innerWidth);
  const std::vector<std::string> rows = BuildRows(frame, fitting, height, innerWidth);

  app.screen.SetColour(foreground, background);
  if (effect != 0) OpeningEffect(app, frame, box, effect);
  for (std::size_t k = 0; k < rows.size(); ++k) {
    app.screen.Locate(box.top + static_cast<int>(k), box.left);
    app.screen.Print(rows[k]);
  }
  if (shadow >= 0) DrawShadow(app, box, shadow);
  app.screen.SetColour(foreground, background);
  if (!title.empty()) {
    app.screen.Locate(box.top, box.left + 1);
    app.screen.Print(Chars({frame.titleOpener}) + std::string(title) + Chars({frame.titleCloser}));
  }
}

}  // namespace ui
