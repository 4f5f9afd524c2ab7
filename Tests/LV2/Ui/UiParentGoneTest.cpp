// The host destroys the window the editor is in while the editor's menu, or a box or dialog one
// of its entries opens, is on the screen: the pop-up goes with it, and the host's next idle calls
// hear that the editor closed.

#include "LV2/Ui/HostedUi.h"

#include "Host/Live/FactorySkinPlaces.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <vector>

namespace {

using namespace ZentuTest;
using namespace FactorySkinPlaces;

TEST_F(UiEditorTest, APopUpOpenWhenTheHostsWindowIsDestroyedGoesWithIt)
{
  struct SCase
  {
    const char* name;
    KeySym entry;      // the letter that picks the menu's entry; none: the menu itself stays
    const char* title; // of the window the entry opens
  };
  const SCase cases[] = {
      {"the menu", NoSymbol, nullptr},
      {"About's box", XK_a, "About"},
      {"Global Settings...", XK_g, "Global Settings"},
      {"Load Preset...", XK_l, "Load Preset"},
  };
  for (const SCase& c : cases)
  {
    SCOPED_TRACE(c.name);
    CHostedUi ui(x, *library, *plugin, features);
    ASSERT_NE(ui.handle, nullptr) << features.Log();
    ASSERT_TRUE(AwaitPainted(ui));
    const std::vector<STopWindow> before = TopWindows(x);
    const std::size_t windows = before.size();
    // No window on the screen but those there before the pop-up opened.
    const auto onlyThoseBefore = [&] {
      for (const STopWindow& top : TopWindows(x))
        if (std::none_of(before.begin(), before.end(), [&](const STopWindow& was) { return was.window == top.window; }))
          return false;
      return true;
    };
    PointAt(x, ui.Widget(), kMenuX, kMenuY);
    ClickButton(x, 3);
    ASSERT_TRUE(IdleUntil({&ui}, [&] { return TopWindows(x).size() > windows && IsPainted(x, TopWindows(x).back().window); }));
    if (c.entry != NoSymbol)
    {
      TypeKey(x, c.entry);
      TypeKey(x, XK_Return);
      ASSERT_TRUE(IdleUntil({&ui}, [&] {
        const Window box = ClientWindowHolding(x, c.title);
        return box != 0 && IsPainted(x, box);
      }));
    }
    XDestroyWindow(x, ui.top);
    XSync(x, False);
    ui.top = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 10, 10, 0, 0, 0);
    EXPECT_TRUE(IdleUntil({&ui}, onlyThoseBefore)) << "the pop-up stayed on the screen";
    EXPECT_TRUE(IdleUntil({&ui}, [&] { return !ui.Idle(); })) << "the editor's idle calls say it is open";
    EXPECT_FALSE(ui.Idle());
  }
}

} // namespace
