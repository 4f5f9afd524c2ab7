#pragma once

// A font file whose family no system font has: a copy of the installed "DejaVu Sans Mono"
// renamed "Zentu Probe Mono". Text asked for in that family is drawn monospaced while the file
// is loaded and falls back to the proportional default otherwise, which tests can measure.

#include "Platform/Win32/Gdi.h"

#include <cstring>
#include <string>

namespace ZentuTest {

constexpr const char* kProbeFontFamily = "Zentu Probe Mono";

// Writes the file to path; false when the source font is missing.
bool WriteProbeFont(const std::string& path);

// Width in pixels of text drawn at 20 pixels in the family, as the process resolves it now.
inline int MeasureInFamily(const char* family, const char* text)
{
  LOGFONTA log{};
  log.lfHeight = -20;
  log.lfWeight = FW_NORMAL;
  std::strncpy(log.lfFaceName, family, LF_FACESIZE - 1);
  HFONT font = CreateFontIndirectA(&log);
  HDC dc = CreateCompatibleDC(nullptr);
  HGDIOBJ previous = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32A(dc, text, static_cast<int>(std::strlen(text)), &size);
  SelectObject(dc, previous);
  DeleteDC(dc);
  DeleteObject(font);
  return static_cast<int>(size.cx);
}

// Whether the probe family is available: its narrow letters are as wide as its wide ones.
inline bool IsProbeFontAvailable()
{
  return MeasureInFamily(kProbeFontFamily, "iiii") == MeasureInFamily(kProbeFontFamily, "MMMM");
}

} // namespace ZentuTest
