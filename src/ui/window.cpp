/*
 * Draws framed text-mode windows, with an optional layout of inner bars and split lines, an
 * opening animation, a shadow and a title. DrawWindow clamps every field of its Window to the
 * screen and to known enum values, then picks the row of kFrames for the frame style. BuildRows
 * turns the layout's Shape into one string per window row through a RowBuilder. DrawWindow then
 * prints the optional growing animation, the rows themselves, the shadow and finally the title on
 * the top border. DrawDialog is DrawWindow with fixed colours, frame style and shadow.
 */
#include "ui/window.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace ui {
namespace {

using platform::Colour;

// The seventeen characters (code page 437) a frame style is drawn with.
struct Frame {
  std::uint8_t topLeft, topRight, bottomLeft, bottomRight, side, edge;
  std::uint8_t leftJoin, rightJoin, topJoin, bottomJoin, cross, titleOpener, titleCloser;
  std::uint8_t innerSide, innerEdge, innerTopJoin, innerBottomJoin;
};

// Rows are indexed by FrameStyle, and each row follows the order of the members of Frame.
constexpr std::array<Frame, 6> kFrames = {{
    {218, 191, 192, 217, 179, 196, 195, 180, 194, 193, 197, 180, 195, 179, 196, 194, 193},
    {201, 187, 200, 188, 186, 205, 204, 185, 203, 202, 206, 185, 204, 186, 205, 203, 202},
    {214, 183, 211, 189, 186, 196, 199, 182, 210, 208, 215, 180, 195, 186, 196, 210, 208},
    {213, 184, 212, 190, 179, 205, 198, 181, 209, 207, 216, 181, 198, 179, 205, 209, 207},
    {201, 187, 200, 188, 186, 205, 199, 182, 209, 207, 197, 181, 198, 179, 196, 194, 193},
    {218, 191, 192, 217, 179, 196, 198, 181, 210, 208, 206, 180, 195, 186, 205, 203, 202},
}};

constexpr std::uint8_t kFullBlock = 219;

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
  // a_ and b_ are the inner cells to the left and right of a split line, and with the line they
  // add up to the inner width: 7 gives 3 + 1 + 3, and 8 gives 4 + 1 + 3.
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

// The rows a layout is made of.
struct Shape {
  int minRows = 2;
  bool split = false;         // a vertical split line, needing an inner width of 1
  bool joinedTop = false;     // the split line meets the top border
  bool joinedBottom = false;  // the split line meets the bottom border
  bool header = false;        // a line under the top border, behind a bar
  bool footer = false;        // a line over the bottom border, behind a bar
  bool middleBar = false;     // a bar across the middle
};

// Indexed by Layout.
constexpr std::array<Shape, 10> kShapes = {{
    {.minRows = 2},
    {.minRows = 6, .header = true, .footer = true},
    {.minRows = 4, .header = true},
    {.minRows = 4, .footer = true},
    {.minRows = 2, .split = true, .joinedTop = true, .joinedBottom = true},
    {.minRows = 3, .middleBar = true},
    {.minRows = 3, .split = true, .joinedTop = true, .joinedBottom = true, .middleBar = true},
    {.minRows = 4, .split = true, .joinedBottom = true, .header = true},
    {.minRows = 4, .split = true, .joinedTop = true, .footer = true},
    {.minRows = 6, .split = true, .header = true, .footer = true},
}};

// A layout the window is too small for falls back to the plain one.
Layout FittingLayout(Layout layout, int height, int innerWidth) {
  const Shape& shape = kShapes[static_cast<std::size_t>(layout)];
  // A split needs at least one inner column; RowBuilder then fills that column with the split line
  // alone, as a_ and b_ are both 0.
  if (height < shape.minRows || (shape.split && innerWidth < 1)) return Layout::kPlain;
  return layout;
}

// Window row k (1..h); m + 1 is the middle bar.
std::string LayoutRow(const RowBuilder& b, const Frame& frame, const Shape& shape, int k, int h) {
  // Tests run in order, so the borders take precedence over the header and footer rows. A header
  // puts a plain row at 2 and its bar at 3; a footer puts its bar at h - 2 and a plain row at h -
  // 1. The middle bar sits on row h / 2 + 1, which is row 4 for both h = 6 and h = 7.
  const int m = h / 2;
  if (k == 1) return shape.joinedTop ? b.TopJoined() : b.Top();
  if (k == h) return shape.joinedBottom ? b.BottomJoined() : b.Bottom();
  if (shape.header && k == 2) return b.Plain();
  if (shape.header && k == 3) return shape.split ? b.SplitBar(frame.innerTopJoin) : b.FullBar();
  if (shape.footer && k == h - 1) return b.Plain();
  if (shape.footer && k == h - 2) return shape.split ? b.SplitBar(frame.innerBottomJoin) : b.FullBar();
  if (shape.middleBar && k == m + 1) return shape.split ? b.SplitBar(frame.cross) : b.FullBar();
  return shape.split ? b.Split() : b.Plain();
}

std::vector<std::string> BuildRows(const Frame& frame, Layout layout, int height, int innerWidth) {
  const RowBuilder builder(frame, innerWidth);
  std::vector<std::string> rows;
  const Shape& shape = kShapes[static_cast<std::size_t>(layout)];
  for (int k = 1; k <= height; ++k) rows.push_back(LayoutRow(builder, frame, shape, k, height));
  return rows;
}

void PrintRows(platform::TextScreen& screen, const std::vector<std::string>& rows, const Box& box) {
  for (std::size_t k = 0; k < rows.size(); ++k) {
    screen.Locate(box.top + static_cast<int>(k), box.left);
    screen.Print(rows[k]);
  }
}

// A box growing from the middle of the window to its full size.
void OpeningEffect(platform::TextScreen& screen, const Frame& frame, const Box& window, Effect effect) {
  // Each pass widens the box by step columns on each side but by only one row. kGrowInProportion
  // sets step to the window's width over its height, so a window spanning 40 columns and 10 rows
  // grows four columns a side per row.
  int step = effect == Effect::kGrowByThree ? 3 : 1;
  if (effect == Effect::kGrowInProportion)
    step = std::max(1, (window.right - window.left) / std::max(1, window.bottom - window.top));
  Box box{};
  box.left = box.right = window.left + (window.right - window.left) / 2;
  box.top = box.bottom = window.top + (window.bottom - window.top) / 2;
  // Passes continue until both edges are within one cell of the window's; DrawWindow then prints
  // the full window over the result.
  while (box.left > window.left + 1 || box.top > window.top + 1) {
    if (box.left > window.left) box.left -= step;
    if (box.right < window.right) box.right += step;
    if (box.top > window.top) --box.top;
    if (box.bottom < window.bottom) ++box.bottom;
    // An overshooting edge snaps the box to the window's full width or height rather than drawing
    // past it.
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
    // Only boxes at least two cells wide and two cells tall are drawn, and always in the plain
    // layout.
    if (box.right > box.left && box.bottom > box.top) {
      PrintRows(screen, BuildRows(frame, Layout::kPlain, box.bottom - box.top + 1, box.right - box.left - 1),
                box);
    }
  }
}

void SetShadowCell(platform::TextScreen& screen, int row, int col, bool attributeOnly, std::uint8_t attr) {
  if (row < 1 || row > platform::TextScreen::kRows || col < 1 || col > screen.Cols()) return;
  platform::Cell cell = screen.CellAt(row, col);
  // kAttributesOnly keeps the character under the shadow and only recolours it; any other shadow
  // overwrites the cell with the full block.
  if (!attributeOnly) cell.ch = kFullBlock;
  cell.attr = attr;
  screen.SetCell(row, col, cell);
}

// Cells that would fall off the screen are left out.
void DrawShadow(platform::TextScreen& screen, const Box& box, Shadow shadow) {
  const bool attributeOnly = shadow == Shadow::kAttributesOnly;
  // kAttributesOnly recolours cells light grey on black; any other shadow uses its own value as
  // the foreground colour on black.
  const std::uint8_t attr = attributeOnly ? platform::MakeAttr(Colour::kLightGrey, Colour::kBlack)
                                          : platform::MakeAttr(static_cast<Colour>(shadow), Colour::kBlack);
  // The shadow covers two columns to the right of the box, from its second row to one row below
  // it, plus the row below the box from two columns in.
  for (int row = box.top + 1; row <= box.bottom + 1; ++row) {
    SetShadowCell(screen, row, box.right + 1, attributeOnly, attr);
    SetShadowCell(screen, row, box.right + 2, attributeOnly, attr);
  }
  const int lastCol = attributeOnly ? box.right + 2 : box.right + 1;
  for (int col = box.left + 2; col <= lastCol; ++col) {
    SetShadowCell(screen, box.bottom + 1, col, attributeOnly, attr);
  }
}

// A value cast from a number outside the enum's range is drawn as the fallback.
template <typename Enum>
Enum InRange(Enum value, Enum first, Enum last, Enum fallback) {
  const int v = static_cast<int>(value);
  return v < static_cast<int>(first) || v > static_cast<int>(last) ? fallback : value;
}

}  // namespace

void DrawWindow(platform::TextScreen& screen, const Window& window) {
  // Top and left stop short of the last row and column, leaving room for the bottom and right
  // edges.
  Box box{std::clamp(window.top, 1, 22), std::clamp(window.left, 1, 79), std::clamp(window.bottom, 2, 25),
          std::clamp(window.right, 2, 80)};
  // Windows turned inside out are a caller's fault; draw the smallest sane one.
  if (box.bottom <= box.top) box.bottom = box.top + 1;
  if (box.right <= box.left) box.right = box.left + 1;
  // Values outside their enums' ranges fall back to defaults; the background is limited to the
  // colours from black to light grey.
  const Colour foreground = InRange(window.foreground, Colour::kBlack, Colour::kWhite, Colour::kLightGrey);
  const Colour background = InRange(window.background, Colour::kBlack, Colour::kLightGrey, Colour::kBlack);
  const Layout layout = InRange(window.layout, Layout::kPlain, Layout::kHeaderPanesFooter, Layout::kPlain);
  const FrameStyle style = InRange(window.frameStyle, FrameStyle::kSingle,
                                   FrameStyle::kSingleOuterDoubleInner, FrameStyle::kSingle);
  // Shadow values above 16 draw no shadow, and a negative value skips DrawShadow below.
  const Shadow shadow = static_cast<int>(window.shadow) > 16 ? Shadow::kNone : window.shadow;
  const Effect effect = InRange(window.effect, Effect::kNone, Effect::kGrowByOne, Effect::kNone);
  // A title is dropped unless it fits, with its opener and closer, inside the top border: in a
  // window from column 10 to 50, up to 36 characters.
  const std::string_view title =
      static_cast<int>(window.title.size()) > box.right - box.left - 4 ? std::string_view{} : window.title;

  const Frame& frame = kFrames[static_cast<std::size_t>(style)];
  const int height = box.bottom - box.top + 1;
  const int innerWidth = box.right - box.left - 1;
  const std::vector<std::string> rows =
      BuildRows(frame, FittingLayout(layout, height, innerWidth), height, innerWidth);

  screen.SetColour(foreground, background);
  // The animation runs before the real rows, which then print over its last frame.
  if (effect != Effect::kNone) OpeningEffect(screen, frame, box, effect);
  PrintRows(screen, rows, box);
  if (static_cast<int>(shadow) >= 0) DrawShadow(screen, box, shadow);
  // The colours are set again before the title, which is printed over the top border starting one
  // column in.
  screen.SetColour(foreground, background);
  if (!title.empty()) {
    screen.Locate(box.top, box.left + 1);
    screen.Print(Chars({frame.titleOpener}) + std::string(title) + Chars({frame.titleCloser}));
  }
}

void DrawDialog(platform::TextScreen& screen, const Box& box, std::string_view title) {
  DrawWindow(screen, {.top = box.top,
                      .left = box.left,
                      .bottom = box.bottom,
                      .right = box.right,
                      .foreground = kDialogFore,
                      .background = kDialogBack,
                      .frameStyle = FrameStyle::kDouble,
                      .shadow = Shadow::kBlack,
                      .title = title});
}

}  // namespace ui
