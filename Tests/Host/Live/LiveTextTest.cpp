// Text that is not ASCII in the editor's dialogs, typed on a display of the test's own through the
// X server's keyboard as a person types it, and judged by what the screen shows.

#include "Host/Live/LiveEditorFixture.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdint>

namespace {

using ZentuTest::WaitFor;

// The settings dialog's skin path box, in the dialog window's coordinates.
constexpr int kSkinPathLeft = 24;
constexpr int kSkinPathTop = 54;
constexpr int kSkinPathRight = 473;
constexpr int kSkinPathBottom = 72;

struct SInk
{
  int left = -1;
  int right = -1;
  int pixels = 0;
  int Width() const { return right - left + 1; }
};

class LiveTextTest : public ZentuTest::LiveEditorFixture
{
protected:
  LiveTextTest() : LiveEditorFixture("wavelorn-text-") {}

  // A keycode of its own for the keysym: the display's keyboard has no "ü".
  KeyCode MapKey(KeySym keySym)
  {
    int first = 0;
    int last = 0;
    XDisplayKeycodes(x, &first, &last);
    int perCode = 0;
    KeySym* map = XGetKeyboardMapping(x, static_cast<KeyCode>(first), last - first + 1, &perCode);
    KeyCode free = 0;
    for (int code = last; code >= first && free == 0; --code)
    {
      bool empty = true;
      for (int i = 0; i < perCode; ++i)
        empty = empty && map[(code - first) * perCode + i] == NoSymbol;
      if (empty)
        free = static_cast<KeyCode>(code);
    }
    XFree(map);
    if (free != 0)
    {
      KeySym symbols[2] = {keySym, keySym};
      XChangeKeyboardMapping(x, free, 2, symbols, 1);
      XSync(x, False);
    }
    return free;
  }

  void SelectAll() { Press(XK_a, {XK_Control_L}); }
  void TypeTimes(KeyCode code, int times)
  {
    for (int i = 0; i < times; ++i)
    {
      XTestFakeKeyEvent(x, code, True, CurrentTime);
      XTestFakeKeyEvent(x, code, False, CurrentTime);
      XFlush(x);
    }
  }

  // The dark columns inside the skin path box: its text and caret.
  SInk InkOfSkinPath(Window dialog)
  {
    const ZentuTest::SPicture shown = Picture(dialog);
    SInk ink;
    if (shown.pixels.empty())
      return ink;
    for (int py = kSkinPathTop + 2; py < kSkinPathBottom - 2; ++py)
      for (int px = kSkinPathLeft + 2; px < kSkinPathRight - 2; ++px)
      {
        const std::uint32_t rgb = shown.At(px, py);
        if (((rgb >> 16) & 0xFF) >= 90 || ((rgb >> 8) & 0xFF) >= 90 || (rgb & 0xFF) >= 90)
          continue;
        ++ink.pixels;
        ink.left = ink.left < 0 ? px : std::min(ink.left, px);
        ink.right = std::max(ink.right, px);
      }
    return ink;
  }
  // The box's ink once it stops changing after typing.
  SInk SettledInk(Window dialog, int atLeast)
  {
    SInk last;
    WaitFor([&] {
      const SInk now = InkOfSkinPath(dialog);
      const bool settled = now.Width() >= atLeast && now.pixels == last.pixels && now.right == last.right;
      last = now;
      return settled;
    });
    return last;
  }
};

// Ten "u" and ten "ü" take the same room: each "ü" is one glyph, not the two of its UTF-8 bytes.
TEST_F(LiveTextTest, TypedUmlautsTakeTheRoomOfTheirLetters)
{
  Start();
  const Window dialog = OpenGlobalSettings();
  ASSERT_NE(dialog, 0u) << Err();
  ASSERT_TRUE(WaitFor([&] { return InkOfSkinPath(dialog).pixels > 50; })) << "the skin path is not shown";
  const KeyCode u = XKeysymToKeycode(x, XK_u);
  const KeyCode umlaut = MapKey(XK_udiaeresis);
  ASSERT_NE(umlaut, 0) << "no free keycode";

  // Keys go where the pointer is without a window manager: it stays over the box.
  Click(dialog, (kSkinPathLeft + kSkinPathRight) / 2, (kSkinPathTop + kSkinPathBottom) / 2);
  SelectAll();
  TypeTimes(u, 10);
  const SInk plain = SettledInk(dialog, 40);
  SelectAll();
  TypeTimes(umlaut, 10);
  const SInk dotted = SettledInk(dialog, 40);

  EXPECT_GE(plain.Width(), 40) << "ten letters";
  EXPECT_LT(plain.Width(), 120);
  EXPECT_NEAR(dotted.Width(), plain.Width(), 2) << "plain " << plain.Width() << ", with dots " << dotted.Width();
  EXPECT_GT(dotted.pixels, plain.pixels) << "the dots";
}

} // namespace
