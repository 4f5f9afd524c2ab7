// Editors a host handles carelessly or unusually: several open at once on one instance, and one
// whose window the host takes away.

#include "LV2/Ui/HostedUi.h"

#include "Host/Live/FactorySkinPlaces.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <set>
#include <thread>

namespace {

using namespace ZentuTest;
using namespace FactorySkinPlaces;

class UiEditorsTest : public UiEditorTest
{
protected:
  // Whether the window shows the editor's skin, not the plain background of an empty window.
  bool ShowsEditor(Window window)
  {
    const SPicture picture = ShownPicture(x, window);
    const std::set<std::uint32_t> colours(picture.pixels.begin(), picture.pixels.end());
    return colours.size() > 16;
  }
  // The writes to the port so far.
  static std::size_t WritesTo(CHostedUi& ui, int port)
  {
    std::size_t count = 0;
    for (const auto& write : ui.Written())
      count += static_cast<int>(write.first) == port ? 1 : 0;
    return count;
  }
  // A click on the Bypass button of the editor reaches the host once.
  void ExpectOneClickReachesTheHost(CHostedUi& ui)
  {
    const int bypass = plugin->Port("Bypass");
    const std::size_t before = WritesTo(ui, bypass);
    PointAt(x, ui.Widget(), kBypassButtonX, kMenuButtonY);
    ClickButton(x, 1);
    EXPECT_TRUE(IdleUntil({&ui}, [&] { return ui.LastWritten(bypass) == 1.0f; }))
        << WritesTo(ui, bypass) - before << " writes, the last " << ui.LastWritten(bypass);
    // Writes for the same change would have come with it.
    ui.Idle();
    EXPECT_EQ(WritesTo(ui, bypass), before + 1);
  }
};

// Editor A, then B, of one instance: whichever goes first (cleaned up, or its host window taken
// away), the other goes on showing the editor, and a click in it reaches the host once.
TEST_F(UiEditorsTest, TwoEditorsOfOneInstanceEachWorkUntilTheirOwnCleanup)
{
  enum class EFirstGoes
  {
    kOlderCleanedUp,
    kNewerCleanedUp,
    kNewersWindowTakenAway,
  };
  for (const EFirstGoes goes : {EFirstGoes::kOlderCleanedUp, EFirstGoes::kNewerCleanedUp, EFirstGoes::kNewersWindowTakenAway})
  {
    SCOPED_TRACE(static_cast<int>(goes));
    // The click before left Bypass on, and the host's port with it. A port is read once a block:
    // set back before a block had read the host's last write, it would never have moved for the
    // plug-in, Bypass would stay on and the next click turn it off.
    AwaitBlocks(2);
    plugin->SetPort(plugin->Port("Bypass"), 0.0f);
    AwaitBlocks(2);
    CHostedUi a(x, *library, *plugin, features);
    SHostGives beside;
    beside.x = 900;
    beside.y = 560;
    CHostedUi b(x, *library, *plugin, features, beside);
    ASSERT_NE(a.handle, nullptr) << features.Log();
    ASSERT_NE(b.handle, nullptr) << features.Log();
    ASSERT_TRUE(IdleUntil({&a, &b}, [&] { return ShowsEditor(b.Widget()); }));
    CHostedUi& left = goes == EFirstGoes::kOlderCleanedUp ? b : a;
    if (goes == EFirstGoes::kNewersWindowTakenAway)
    {
      XDestroyWindow(x, b.top);
      XSync(x, False);
      b.top = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 10, 10, 0, 0, 0);
      ASSERT_TRUE(IdleUntil({&b}, [&] { return !b.Idle(); }));
    }
    else
      (goes == EFirstGoes::kOlderCleanedUp ? a : b).Close();
    XSync(x, False);
    ASSERT_TRUE(IdleUntil({&left}, [&] { return ShowsEditor(left.Widget()); }));
    ExpectOneClickReachesTheHost(left);
    left.Close();
  }
}

// The host destroys its window with the editor inside: the editor's next idle calls say it is
// closed, as when its own window is closed.
TEST_F(UiEditorsTest, AnEmbeddedEditorSaysItIsClosedOnceTheHostsWindowIsGone)
{
  CHostedUi ui(x, *library, *plugin, features);
  ASSERT_NE(ui.handle, nullptr) << features.Log();
  ASSERT_TRUE(AwaitPainted(ui));
  XDestroyWindow(x, ui.top);
  XSync(x, False);
  ui.top = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 10, 10, 0, 0, 0);
  const CPatience patience(kPatience);
  while (!patience.IsOver() && ui.Idle())
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_FALSE(ui.Idle());
  // Once closed, it stays closed.
  EXPECT_FALSE(ui.Idle());
}

// Two editors of one instance, the host cleaning the instance up first (its audio stopped): both
// stay, empty, and say they are closed at their next idle call and every one after; their own
// cleanup later is as any other's.
TEST_F(UiEditorsTest, EditorsOfAnInstanceCleanedUpFirstStayEmptyUntilTheirOwnCleanup)
{
  CHostedUi a(x, *library, *plugin, features);
  SHostGives beside;
  beside.x = 900;
  beside.y = 560;
  CHostedUi b(x, *library, *plugin, features, beside);
  ASSERT_NE(a.handle, nullptr) << features.Log();
  ASSERT_NE(b.handle, nullptr) << features.Log();
  ASSERT_TRUE(IdleUntil({&a, &b}, [&] { return ShowsEditor(b.Widget()); }));
  plugin.reset();
  for (CHostedUi* ui : {&a, &b})
  {
    EXPECT_FALSE(ui->Idle());
    EXPECT_FALSE(ui->Idle());
    EXPECT_EQ(ParentOf(ui->Widget()), ui->parent) << "the editor's window went with the instance";
    EXPECT_FALSE(ShowsEditor(ui->Widget()));
  }
  a.Close();
  b.Close();
}

// The host cleans the instance up, on a thread of its own, while the editor's menu is open: the
// menu closes as if dismissed before the view goes, the cleanup returns, and the editor stays,
// empty, saying it is closed.
TEST_F(UiEditorsTest, AnInstanceCleanedUpWhileItsMenuIsOpenClosesTheMenuFirst)
{
  CHostedUi ui(x, *library, *plugin, features);
  ASSERT_NE(ui.handle, nullptr) << features.Log();
  ASSERT_TRUE(AwaitPainted(ui));
  const std::size_t windows = TopWindows(x).size();
  ASSERT_NE(RightClickForPopUp(ui.Widget(), kMenuX, kMenuY, windows), 0u);
  std::thread([this] { plugin.reset(); }).join();
  EXPECT_TRUE(Eventually([&] { return TopWindows(x).size() == windows; })) << "the menu stayed";
  EXPECT_FALSE(ui.Idle());
  EXPECT_EQ(ParentOf(ui.Widget()), ui.parent);
  EXPECT_FALSE(ShowsEditor(ui.Widget()));
}

} // namespace
