#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A 32-bit colour word: red in bits 0-7, green 8-15, blue 16-23.
// The word with every bit set is the Null colour, which paints nothing.
struct Color {
  static constexpr uint32_t kNullWord = 0xFFFFFFFFu;

  uint32_t word = kNullWord;

  constexpr Color() = default;
  constexpr Color(int r, int g, int b)
      : word(uint32_t(r & 255) | uint32_t(g & 255) << 8 | uint32_t(b & 255) << 16) {}

  static constexpr Color FromWord(uint32_t w) {
    Color c;
    c.word = w;
    return c;
  }
  static constexpr Color Null() { return Color(); }

  constexpr bool IsNull() const { return word == kNullWord; }
  constexpr int Red() const { return int(word & 255); }
  constexpr int Green() const { return int(word >> 8 & 255); }
  constexpr int Blue() const { return int(word >> 16 & 255); }

  friend constexpr bool operator==(Color a, Color b) { return a.word == b.word; }
};

// The one place colours are written and read as text, "#rrggbb": the
// design document, the command line, SVG and the plotter files.

// Lower-case digits. The Null colour has no text of its own; its bits
// come out as "#ffffff".
std::string ColorHex(Color c);
void AppendColorHex(std::string& out, Color c);

// The colour of exactly "#rrggbb", the digits in either case; nothing for
// any other text (a caller that allows blanks around it trims them first).
std::optional<Color> ParseColorHex(std::string_view text);
