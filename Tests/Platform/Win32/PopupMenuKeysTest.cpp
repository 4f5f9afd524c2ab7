// A pop-up menu on screen picks its item as a list of values does: Home, End, a typed first
// letter and the wheel move the highlight, Return takes it.

#include "WindowTestSupport.h"

#include "Platform/Win32/Screen.h"
#include "Platform/Win32/User32.h"
#include "Support/ScriptedScreen.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace WindowTest;
using namespace Win32StandIn;

namespace {

// Runs one nine-item menu through TrackPopupMenu once for each case and compares the identifier it
// returns. Keys, Text, Wheel and PointerAt only describe input: each gives a TStep that, when
// called, queues actions on a CScriptedScreen. The test calls them before TrackPopupMenu, because
// that call keeps control until the menu closes and the queued input has to be played meanwhile.
// Append numbers the items from 1 in the order added, so the expected values are positions counted
// from the top.
void Append(HMENU menu, char const* text, UINT state = MFS_ENABLED)
{
  MENUITEMINFOA item{};
  item.cbSize = 48;
  item.fMask = MIIM_ID | MIIM_STRING | MIIM_FTYPE | MIIM_STATE;
  item.fType = MFT_STRING;
  item.fState = state;
  // Counted before the insertion, so the first item gets 1 and the ninth 9. Identifier 0 must stay
  // unused: TPM_RETURNCMD returns it when nothing is chosen.
  item.wID = static_cast<UINT>(GetMenuItemCount(menu)) + 1;
  item.dwTypeData = const_cast<char*>(text);
  ASSERT_TRUE(InsertMenuItemA(menu, static_cast<UINT>(GetMenuItemCount(menu)), TRUE, &item));
}

using TStep = std::function<void(TestSupport::CScriptedScreen&)>;

TStep Keys(std::vector<int> keys)
{
  return [keys](TestSupport::CScriptedScreen& screen) {
    for (int key : keys)
      screen.AddKey(key);
  };
}

// Typed as a keyboard with its own layout types it (a letter, or the bytes of one character).
TStep Text(std::string text)
{
  return [text](TestSupport::CScriptedScreen& screen) {
    // The string is copied into the inner lambda as well, since the step runs after the outer one
    // has returned.
    screen.Add([text] {
      InjectKey(VK_PACKET, true, text.c_str());
      InjectKey(VK_PACKET, false);
    });
  };
}

TStep Wheel(int notches)
{
  return [notches](TestSupport::CScriptedScreen& screen) {
    screen.Add([notches] { InjectMouseWheel(notches * WHEEL_DELTA); });
  };
}

// The pointer reported at a screen point, moved or not.
TStep PointerAt(int x, int y)
{
  return [x, y](TestSupport::CScriptedScreen& screen) { screen.Add([x, y] { InjectMouseMove(x, y); }); };
}

} // namespace

TEST(PopupMenuKeysTest, HomeEndLettersAndTheWheelMoveTheHighlightOverEnabledItems)
{
  CTestClass windowClass;
  HWND const owner = CreateTopLevel(windowClass);
  HMENU const menu = CreatePopupMenu();
  Append(menu, "Grayed first", MFS_GRAYED);
  Append(menu, "Stereo");
  Append(menu, "Mid-Side", MFS_CHECKED);
  Append(menu, "&Left");
  Append(menu, "Lissajous", MFS_GRAYED);
  Append(menu, "right");
  Append(menu, "Sum");
  // The literal is split because a hex escape takes every hex digit after it, and the b and e of
  // the word would be read as part of it.
  Append(menu, "\xC3\x9C"
               "ber");
  Append(menu, "Last grayed", MFS_GRAYED);
  // Grayed items sit at both ends, so Home lands on 2 and End on 8. The wheel starts from the
  // checked item 3: two notches down pass the grayed 5 to reach 6, one up returns to 4. A letter
  // starts from the top instead, so the first S finds 2 and the second 7.
  struct Case
  {
    char const* name;
    std::vector<TStep> steps;
    UINT chosen; // the item's identifier (position + 1), 0 for none
  } const cases[] = {
      {"End", {Keys({VK_END, VK_RETURN})}, 8},
      {"Home after End", {Keys({VK_END, VK_HOME, VK_RETURN})}, 2},
      {"a letter, either case", {Text("m"), Keys({VK_RETURN})}, 3},
      {"the mark of a mnemonic is no letter", {Text("L"), Keys({VK_RETURN})}, 4},
      {"the next item with the letter, past grayed ones and round the end",
       {Text("l"), Text("r"), Text("l"), Keys({VK_RETURN})},
       4},
      {"the same letter again goes on", {Text("S"), Text("s"), Keys({VK_RETURN})}, 7},
      {"and round to the first again", {Text("s"), Text("s"), Text("s"), Keys({VK_RETURN})}, 2},
      {"a letter of no item moves nothing", {Keys({VK_HOME}), Text("q"), Keys({VK_RETURN})}, 2},
      {"a character beyond ASCII", {Text("\xC3\x9C"), Keys({VK_RETURN})}, 8},
      {"the wheel down from the checked item", {Wheel(-1), Keys({VK_RETURN})}, 4},
      {"the wheel up from the checked item", {Wheel(1), Keys({VK_RETURN})}, 2},
      {"the wheel two notches down, one up", {Wheel(-2), Wheel(1), Keys({VK_RETURN})}, 4},
      {"the wheel from a highlight", {Keys({VK_HOME}), Wheel(-1), Keys({VK_RETURN})}, 3},
      {"the wheel stops at the end", {Keys({VK_HOME}), Wheel(-9), Keys({VK_RETURN})}, 8},
      {"the wheel stops at the start", {Keys({VK_END}), Wheel(9), Keys({VK_RETURN})}, 2},
      {"a letter then Escape chooses nothing", {Text("m"), Keys({VK_ESCAPE})}, 0},
      {"the pointer reported again where it was outside keeps the highlight",
       {PointerAt(5, 5), Keys({VK_END}), PointerAt(5, 5), Wheel(1), PointerAt(5, 5), Keys({VK_RETURN})},
       7},
      {"the pointer moving outside takes the highlight away",
       {PointerAt(5, 5), Keys({VK_END}), PointerAt(6, 5), Keys({VK_RETURN, VK_ESCAPE})},
       0},
  };
  for (Case const& c : cases)
  {
    TestSupport::CScriptedScreen screen;
    for (TStep const& step : c.steps)
      step(screen);
    UINT const chosen = static_cast<UINT>(TrackPopupMenu(menu, TPM_RETURNCMD, 300, 200, 0, owner, nullptr));
    // A menu that closed early would leave input unplayed, even where the identifier happens to
    // match.
    EXPECT_TRUE(screen.StepsDone()) << c.name;
    EXPECT_EQ(chosen, c.chosen) << c.name;
    EXPECT_EQ(GetCapture(), nullptr) << c.name;
  }
  ResetInput();
  DestroyMenu(menu);
  DestroyWindow(owner);
}
