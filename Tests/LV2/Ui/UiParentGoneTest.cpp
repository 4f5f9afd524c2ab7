// The host destroys the window the editor is in while the editor's menu, or the box its About
// opens, is on the screen: the pop-up goes with it, and the host's next idle calls hear that the
// editor closed.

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
  for (const bool about : {false, true})
  {
    SCOPED_TRACE(about ? "About's box" : "the menu");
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
    if (about)
    {
      TypeKey(x, XK_a);
      TypeKey(x, XK_Return);
      ASSERT_TRUE(IdleUntil({&ui}, [&] {
        const Window box = ClientWindowHolding(x, "About");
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
