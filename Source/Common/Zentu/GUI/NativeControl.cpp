/*
 * Creates a system control window for a widget and sets its font, stopping before the font step
 * when creation fails.
 */
#include "Zentu/GUI/NativeControl.h"

#include "Platform/Win32/Gdi.h"

namespace Zentu {
namespace GUI {

bool CreateSystemControl(CWidget& widget, DWORD exStyle, char const* className, char const* text, DWORD style,
                         IWidget& parent, HFONT font)
{
  if (!widget.CreateNativeControl(exStyle, className, text, style, &parent))
    return false;
  HGDIOBJ const used = font != nullptr ? static_cast<HGDIOBJ>(font) : GetStockObject(DEFAULT_GUI_FONT);
  // The control does not take over the font: the caller must keep it alive while the control uses
  // it. The 1 asks for a redraw.
  SendMessageA(widget.GetHandle(), WM_SETFONT, reinterpret_cast<WPARAM>(used), 1);
  return true;
}

} // namespace GUI
} // namespace Zentu
