#pragma once

// How the plug-in's editor tells in its message boxes that it could load no skin, and the host's
// words for such an editor: a run whose editor has no skin ends with them, shown or rendered.

#include "InputText.h"

#include "Platform/Win32/User32Input.h"

#include <string>

namespace WavelornHost {

enum class ESkinLoad
{
  kLoaded,
  kNoSkin,
  kNoMemory, // no skin could be loaded for want of memory
};

// What the box tells of the skin: kLoaded for every box but the editor's last word on it.
inline ESkinLoad SkinLoadOf(const Win32StandIn::CMessageBoxRecord& box)
{
  // How the editor says that neither the chosen skin nor any fallback could be loaded, and that
  // memory, not the skin, was what it lacked.
  constexpr const char* kNoSkinMessage = "Could not load factory default skin.";
  constexpr const char* kNoMemoryMessage = "There is not enough memory.";
  if (box.text.rfind(kNoSkinMessage, 0) != 0)
    return ESkinLoad::kLoaded;
  return box.text.find(kNoMemoryMessage) != std::string::npos ? ESkinLoad::kNoMemory : ESkinLoad::kNoSkin;
}

// Why the editor is blank; "" when it loaded a skin.
inline std::string NoSkinError(ESkinLoad load)
{
  switch (load)
  {
  case ESkinLoad::kNoMemory:
    return "not enough memory for the plug-in's editor to load its skin";
  case ESkinLoad::kNoSkin:
    return "the plug-in's editor could load no skin";
  case ESkinLoad::kLoaded:
    break;
  }
  return "";
}

// A box as the console shows it, one line "[caption] text": the text's line breaks (the blank
// line between a message and its reason too) as one space, and what a terminal cannot show
// escaped.
inline std::string BoxLine(const Win32StandIn::CMessageBoxRecord& box)
{
  std::string text;
  bool broken = false;
  for (const char c : box.text)
  {
    if (c == '\n' || c == '\r')
    {
      broken = !text.empty();
      continue;
    }
    if (broken)
      text += ' ';
    broken = false;
    text += c;
  }
  return "[" + Escaped(box.caption) + "] " + Escaped(text);
}

} // namespace WavelornHost
