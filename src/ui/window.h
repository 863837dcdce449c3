#pragma once
#include <string_view>

#include "core/app.h"

namespace ui {

// Paints a framed, blank window; see the frame styles and layouts in window.cpp.
void DrawWindow(core::App& app, double top, double left, double bottom, double right, int foreground,
                int background, int layout, int frameStyle, int shadow, int effect, std::string_view title);

}  // namespace ui
