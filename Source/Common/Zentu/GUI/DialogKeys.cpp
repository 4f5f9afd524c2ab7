#include "Zentu/GUI/DialogKeys.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace Zentu {
namespace GUI {
namespace {

bool IsDown(int key)
{
  return (GetKeyState(key) & 0x8000) != 0;
}

bool HasStyle(HWND window, DWORD style)
{
  return (static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & style) == style;
}

bool IsClass(HWND window, const char* name)
{
  char found[64] = {};
  return GetClassNameA(window, found, sizeof found) > 0 && std::strcmp(found, name) == 0;
}

// Child windows in the order they were made: new children go on top of their siblings.
std::vector<HWND> ChildrenInOrder(HWND parent)
{
  std::vector<HWND> children;
  for (HWND child = GetWindow(parent, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
    children.push_back(child);
  std::reverse(children.begin(), children.end());
  return children;
}

// The visible, enabled tab stops below parent, parents before their children.
void CollectTabStops(HWND parent, std::vector<HWND>& stops)
{
  for (HWND child : ChildrenInOrder(parent))
  {
    // The dialog itself may not be on screen yet.
    if (!HasStyle(child, WS_VISIBLE) || !IsWindowEnabled(child))
      continue;
    if (HasStyle(child, WS_TABSTOP))
      stops.push_back(child);
    CollectTabStops(child, stops);
  }
}

HWND FindTabControl(HWND parent)
{
  for (HWND child : ChildrenInOrder(parent))
  {
    if (!IsWindowVisible(child))
      continue;
    if (IsClass(child, "SysTabControl32"))
      return child;
    if (HWND const inside = FindTabControl(child))
      return inside;
  }
  return nullptr;
}

void FocusControl(HWND control)
{
  SetFocus(control);
  // An edit box reached by Tab has all its text selected, ready to be typed over.
  if ((SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) != 0)
    SendMessageA(control, EM_SETSEL, 0, -1);
}

bool MoveFocus(HWND dialog, bool back)
{
  std::vector<HWND> stops;
  CollectTabStops(dialog, stops);
  if (stops.empty())
    return false;
  HWND focus = GetFocus();
  // The focus may sit in a window inside a tab stop: go on from that tab stop.
  auto found = stops.end();
  for (HWND walk = focus; walk != nullptr && walk != dialog && found == stops.end(); walk = GetParent(walk))
    found = std::find(stops.begin(), stops.end(), walk);
  const auto count = static_cast<std::ptrdiff_t>(stops.size());
  std::ptrdiff_t next = back ? count - 1 : 0;
  if (found != stops.end())
    next = ((found - stops.begin()) + (back ? count - 1 : 1)) % count;
  FocusControl(stops[static_cast<std::size_t>(next)]);
  return true;
}

bool TurnPage(HWND dialog, MSG const& message)
{
  HWND const tabs = FindTabControl(dialog);
  if (tabs == nullptr)
    return false;
  SendMessageA(tabs, WM_KEYDOWN, message.wParam, message.lParam);
  // The focus must not stay in a page that went out of sight.
  HWND const focus = GetFocus();
  if (focus == nullptr || !IsWindowVisible(focus))
    SetFocus(tabs);
  return true;
}

} // namespace

void FocusFirstControl(HWND dialog)
{
  std::vector<HWND> stops;
  CollectTabStops(dialog, stops);
  HWND const focus = GetFocus();
  if (!stops.empty() && focus != dialog && IsChild(dialog, focus) == FALSE)
    FocusControl(stops.front());
}

bool TranslateDialogKey(HWND dialog, MSG const& message)
{
  if (dialog == nullptr || message.message != WM_KEYDOWN)
    return false;
  HWND const target = message.hwnd;
  // Keys a control passed on to its parent were the control's to answer.
  if (target != dialog && (target != GetFocus() || IsChild(dialog, target) == FALSE))
    return false;
  const int key = static_cast<int>(message.wParam);
  const bool control = IsDown(VK_CONTROL);
  if (control && (key == VK_TAB || key == VK_NEXT || key == VK_PRIOR))
    return TurnPage(dialog, message);
  // The dialog's own keys reach it as they are.
  if (target == dialog)
    return key == VK_TAB && !control && MoveFocus(dialog, IsDown(VK_SHIFT));
  const LRESULT code = SendMessageA(target, WM_GETDLGCODE, message.wParam, reinterpret_cast<LPARAM>(&message));
  if ((code & DLGC_WANTALLKEYS) != 0)
    return false;
  switch (key)
  {
  case VK_TAB:
    return !control && (code & DLGC_WANTTAB) == 0 && MoveFocus(dialog, IsDown(VK_SHIFT));
  case VK_ESCAPE:
    SendMessageA(dialog, WM_KEYDOWN, message.wParam, message.lParam);
    return true;
  case VK_RETURN:
    // A focused push button answers Return itself.
    if ((code & (DLGC_BUTTON | DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0)
      return false;
    // An edit box takes its text first, as it does on Return.
    if ((code & DLGC_HASSETSEL) != 0)
      SendMessageA(target, WM_CHAR, VK_RETURN, message.lParam);
    SendMessageA(dialog, WM_KEYDOWN, message.wParam, message.lParam);
    return true;
  default:
    return false;
  }
}

} // namespace GUI
} // namespace Zentu
