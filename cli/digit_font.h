// Digits for labels drawn into pictures: 5 pixels wide, 7 high, one bit per pixel.
#pragma once

#include <cstdint>
#include <string>

namespace cli {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;

// Row bits of the glyph for character c, bit 4 the leftmost pixel; blank for characters
// other than digits, '-' and the capitals of the contact sheet's row labels.
inline uint8_t GlyphRow(char c, int row) {
  static constexpr uint8_t kDigits[10][kGlyphHeight] = {
      {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}, {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E},
      {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}, {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E},
      {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}, {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E},
      {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}, {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08},
      {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}, {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}};
  if (c >= '0' && c <= '9') return kDigits[c - '0'][row];
  if (c == '-') return row == 3 ? 0x1F : 0;
  static constexpr struct {
    char c;
    uint8_t rows[kGlyphHeight];
  } kLetters[] = {{'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
                  {'N', {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11}},
                  {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
                  {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
                  {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}}};
  for (const auto& letter : kLetters)
    if (letter.c == c) return letter.rows[row];
  return 0;
}

// Calls plot(x, y) for every set pixel of `text` drawn at (x0, y0), each font pixel a
// square of `scale` pixels, one blank font column between characters.
template <typename Plot>
void DrawText(const std::string& text, int x0, int y0, int scale, Plot plot) {
  for (size_t i = 0; i < text.size(); ++i) {
    const int left = x0 + static_cast<int>(i) * (kGlyphWidth + 1) * scale;
    for (int row = 0; row < kGlyphHeight; ++row) {
      const uint8_t bits = GlyphRow(text[i], row);
      for (int col = 0; col < kGlyphWidth; ++col) {
        if (!(bits & (0x10 >> col))) continue;
        for (int dy = 0; dy < scale; ++dy)
          for (int dx = 0; dx < scale; ++dx) plot(left + col * scale + dx, y0 + row * scale + dy);
      }
    }
  }
}

inline int TextWidth(const std::string& text, int scale) {
  return text.empty() ? 0 : (static_cast<int>(text.size()) * (kGlyphWidth + 1) - 1) * scale;
}

}  // namespace cli
