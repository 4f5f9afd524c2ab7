/*
 * Turns a single X key symbol into a virtual key code, without reading the display or keyboard
 * state. Letters, digits, keypad digits and F1 to F12 form unbroken runs in both numberings, so
 * they are computed by offset. A symbol outside those runs is searched for in a fixed table, and 0
 * means that neither way knew it.
 */
#include "Platform/X11/X11KeyMap.h"

#include "Platform/Win32/User32Input.h"

#include <X11/keysym.h>

namespace Win32StandIn {

namespace {

struct SKeyPair
{
  unsigned long keySym;
  int virtualKey;
};

// Several symbols may share a virtual key (XK_plus and XK_equal both give VK_OEM_PLUS), so the
// table cannot be read backwards. The first match wins: a symbol entered twice would use its
// earlier row.
constexpr SKeyPair kKeys[] = {
    {XK_BackSpace, VK_BACK},  {XK_Tab, VK_TAB},        {XK_ISO_Left_Tab, VK_TAB},   {XK_Return, VK_RETURN},
    {XK_KP_Enter, VK_RETURN}, {XK_Escape, VK_ESCAPE},  {XK_space, VK_SPACE},        {XK_Prior, VK_PRIOR},
    {XK_Next, VK_NEXT},       {XK_End, VK_END},        {XK_Home, VK_HOME},          {XK_Left, VK_LEFT},
    {XK_Up, VK_UP},           {XK_Right, VK_RIGHT},    {XK_Down, VK_DOWN},          {XK_Delete, VK_DELETE},
    {XK_Shift_L, VK_LSHIFT},  {XK_Shift_R, VK_RSHIFT}, {XK_Control_L, VK_LCONTROL}, {XK_Control_R, VK_RCONTROL},
    {XK_Alt_L, VK_LMENU},     {XK_Alt_R, VK_RMENU},    {XK_Insert, VK_INSERT},
    {XK_plus, VK_OEM_PLUS},   {XK_equal, VK_OEM_PLUS}, {XK_minus, VK_OEM_MINUS},
    {XK_period, VK_OEM_PERIOD}, {XK_comma, VK_OEM_COMMA}, {XK_semicolon, VK_OEM_1}, {XK_slash, VK_OEM_2},
    {XK_grave, VK_OEM_3}, {XK_bracketleft, VK_OEM_4}, {XK_backslash, VK_OEM_5}, {XK_bracketright, VK_OEM_6},
    {XK_apostrophe, VK_OEM_7}, {XK_less, VK_OEM_102},
    // The keypad: its digits and operators as themselves, the rest (NumLock off) as the
    // navigation keys printed on them.
    {XK_KP_Multiply, VK_MULTIPLY}, {XK_KP_Add, VK_ADD}, {XK_KP_Separator, VK_SEPARATOR},
    {XK_KP_Subtract, VK_SUBTRACT}, {XK_KP_Decimal, VK_DECIMAL}, {XK_KP_Divide, VK_DIVIDE},
    {XK_KP_Home, VK_HOME},    {XK_KP_End, VK_END},     {XK_KP_Prior, VK_PRIOR},     {XK_KP_Next, VK_NEXT},
    {XK_KP_Left, VK_LEFT},    {XK_KP_Up, VK_UP},       {XK_KP_Right, VK_RIGHT},     {XK_KP_Down, VK_DOWN},
    {XK_KP_Insert, VK_INSERT}, {XK_KP_Delete, VK_DELETE},
};

} // namespace

int VirtualKeyFromKeySym(unsigned long keySym)
{
  // Both cases give the capital's code: XK_c is 2 past XK_a, so the result is 'A' + 2, 'C'.
  if (keySym >= XK_a && keySym <= XK_z)
    return int('A' + (keySym - XK_a));
  if (keySym >= XK_A && keySym <= XK_Z)
    return int(keySym);
  if (keySym >= XK_0 && keySym <= XK_9)
    return int(keySym);
  if (keySym >= XK_KP_0 && keySym <= XK_KP_9)
    return VK_NUMPAD0 + int(keySym - XK_KP_0);
  // XK_F5 gives VK_F1 + 4. F13 and above fall through to the table, which lacks them, and return
  // 0.
  if (keySym >= XK_F1 && keySym <= XK_F12)
    return VK_F1 + int(keySym - XK_F1);
  for (SKeyPair const& pair : kKeys)
    if (pair.keySym == keySym)
      return pair.virtualKey;
  return 0;
}

} // namespace Win32StandIn
