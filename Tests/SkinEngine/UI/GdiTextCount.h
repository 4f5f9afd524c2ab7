#pragma once

// The characters handed to the GDI stand-in's text calls (TextOutA, GetTextExtentPoint32A,
// DrawTextA) while a count lives: the glyphs measured and drawn, the same on every machine and
// in every build. This program's own definitions of the calls take them over from the
// stand-in's library, count, and pass each call on.

#include <cstddef>

namespace ZentuTest {

class CGdiTextCount
{
public:
  // Past the budget each call is refused at once (nothing measured or drawn), so that runaway
  // work ends as an over-budget count instead of running on.
  explicit CGdiTextCount(std::size_t budget);
  ~CGdiTextCount();
  CGdiTextCount(const CGdiTextCount&) = delete;
  CGdiTextCount& operator=(const CGdiTextCount&) = delete;

  std::size_t Characters() const;
  // False when the stand-in's calls were not found: nothing was counted, nor passed on.
  static bool IsAvailable();
};

} // namespace ZentuTest
