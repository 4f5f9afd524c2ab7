// The live window's text input, file dialogs, menus, wheel and window-manager hints, used through
// a display of the test's own (bare, or with a window manager) as a person at it would use them.

#include "Host/Live/LiveEditorFixture.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "Support/ProcessEnd.h"
#include "Support/WindowManager.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using ZentuTest::AwaitWindowManager;
using ZentuTest::CWindowManager;
using ZentuTest::SPlace;
using ZentuTest::WaitFor;

using namespace FactorySkinPlaces;

class LiveInputTest : public ZentuTest::LiveEditorFixture
{
protected:
  explicit LiveInputTest(const std::string& screen = "1280x1024x24") : LiveEditorFixture("wavelorn-input-", screen) {}

  void SetUp() override
  {
    ASSERT_NO_FATAL_FAILURE(LiveEditorFixture::SetUp());
    fs::create_directories(Home());
  }

  fs::path Home() const { return folder.Path() / "home"; }

  // The host with its factory module and skin, or the module copied beside a skin of the test's.
  void Start(const std::string& skin = "")
  {
    std::vector<std::string> arguments;
    if (!skin.empty())
    {
      fs::copy_file(WAVELORN_TEST_MODULE, moduleFolder.Path() / "Wavelorn.dpm");
      fs::create_directories(moduleFolder.Path() / "Wavelorn data" / "Skins");
      ZentuTest::WriteFile(moduleFolder.Path() / "Wavelorn data" / "Skins" / "default.xml", skin);
      arguments = {"-m", (moduleFolder.Path() / "Wavelorn.dpm").string()};
    }
    LiveEditorFixture::Start(arguments, {"HOME=" + Home().string()});
  }

  // The client windows of the display (beneath a window manager's frames too), topmost last.
  std::vector<Window> ClientWindows()
  {
    std::vector<Window> found;
    Collect(DefaultRootWindow(x), found, 0);
    return found;
  }
  void Collect(Window parent, std::vector<Window>& found, int depth)
  {
    Window root = 0;
    Window up = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (XQueryTree(x, parent, &root, &up, &children, &count) == 0)
      return;
    for (unsigned i = 0; i < count; ++i)
    {
      XWindowAttributes attributes{};
      if (XGetWindowAttributes(x, children[i], &attributes) == 0 || attributes.map_state != IsViewable)
        continue;
      XClassHint names{};
      if (XGetClassHint(x, children[i], &names) != 0)
      {
        if (std::string(names.res_name) == "wavelorn-host")
          found.push_back(children[i]);
        XFree(names.res_name);
        XFree(names.res_class);
      }
      else if (depth < 3)
        Collect(children[i], found, depth + 1); // a window manager's frame
    }
    if (children != nullptr)
      XFree(children);
  }

  std::string Title(Window window) { return ZentuTest::WindowTitle(x, window); }

  template <class Match>
  Window FindWindow(Match match)
  {
    Window found = 0;
    WaitFor([&] {
      for (Window window : ClientWindows())
        if (match(Title(window)))
          found = window;
      return found != 0;
    });
    return found;
  }

  // The newest program window other than those given, once one shows.
  Window NewWindow(const std::set<Window>& known)
  {
    Window found = 0;
    WaitFor([&] {
      for (Window window : ClientWindows())
        if (known.count(window) == 0)
          found = window;
      return found != 0;
    });
    return found;
  }
  std::set<Window> Shown()
  {
    const std::vector<Window> windows = ClientWindows();
    return std::set<Window>(windows.begin(), windows.end());
  }

  SPlace PlaceOf(Window window) { return ZentuTest::PlaceOnScreen(x, window); }

  bool IsInsideTheScreen(const SPlace& place)
  {
    return place.left >= 0 && place.top >= 0 && place.left + place.width <= DisplayWidth(x, DefaultScreen(x)) &&
           place.top + place.height <= DisplayHeight(x, DefaultScreen(x));
  }

  void Wheel(bool up) { ZentuTest::ClickButton(x, up ? 4 : 5); }

  void Key(KeySym keySym, KeySym modifier = 0) { ZentuTest::TypeKey(x, keySym, modifier); }

  // Comes over the Trigger knob from elsewhere and turns the wheel up until the host reports the
  // knob's parameter.
  bool WheelUpOverTheTriggerKnob()
  {
    PointAt(editor, 10, 10);
    PointAt(editor, kTriggerValueKnobX, kKnobY);
    return ZentuTest::RepeatUntil([&] { Wheel(true); }, [&] { return !Reported("Trigger Value").empty(); });
  }

  // The values the host reported for a parameter ("Delay", "Trigger Value"), as numbers.
  std::vector<double> Reported(const std::string& name) const
  {
    std::vector<double> values;
    for (const std::string& value : PrintedValues(name))
      values.push_back(std::stod(value));
    return values;
  }

  std::vector<Atom> Atoms(Window window, const char* name)
  {
    const std::vector<long> values = ZentuTest::PropertyValues(x, window, XInternAtom(x, name, False));
    return std::vector<Atom>(values.begin(), values.end());
  }
  bool Has(const std::vector<Atom>& atoms, const char* name)
  {
    return std::find(atoms.begin(), atoms.end(), XInternAtom(x, name, False)) != atoms.end();
  }

  // How many distinct colours the window shows: a window drawn whole shows more than one.
  size_t Colours(Window window)
  {
    const SPlace place = PlaceOf(window);
    const std::vector<std::uint32_t> pixels = ZentuTest::ShownPixels(x, window, place.width, place.height);
    return std::set<std::uint32_t>(pixels.begin(), pixels.end()).size();
  }

  // Writes what the whole display shows to the test's folder, to be looked at when it fails.
  void Screenshot(const char* name)
  {
    EXPECT_EQ(ZentuTest::RunToEnd({"import", "-display", display.GetName(), "-window", "root", File(name)}), 0);
  }

  void CloseEditor()
  {
    ZentuTest::SendClose(x, editor);
    EXPECT_EQ(program->Wait(), 0) << Err();
  }

  // Modules are loaded from the test program's own folder: a temporary folder may forbid it.
  ZentuTest::CTempFolder moduleFolder{ZentuTest::CTempFolder::ProgramFolder(), "live-input-module-"};
};

// Two invisible buttons that save and load a preset, over a pad that sets "Delay".
const char* const kPresetSkin = R"(<SKIN width="300" height="100" background_color="#203040">
  <COLUMN>
    <ROW>
      <INVISIBLE_ACTION_BUTTON action="SavePreset" width="150" height="50"/>
      <INVISIBLE_ACTION_BUTTON action="LoadPreset" width="150" height="50"/>
    </ROW>
    <XY_PARAM_PAD x_param_id="dsp.input4" width="300" height="50"/>
  </COLUMN>
</SKIN>)";

TEST_F(LiveInputTest, APresetSavedAtATypedPathLandsThereAndLoadingItRestoresItsValue)
{
  fs::create_directories(Home() / "my presets");
  Start(kPresetSkin);
  Click(editor, 250, 75);
  ASSERT_TRUE(WaitFor([&] { return !Reported("Delay").empty(); })) << Out() << Err();
  const double saved = Reported("Delay").back();

  // The name typed with every kind of character a path holds; "~" is home.
  std::set<Window> known = Shown();
  Click(editor, 75, 25);
  const Window save = NewWindow(known);
  ASSERT_NE(save, 0u) << Err();
  EXPECT_EQ(Title(save), "Save Preset As");
  EXPECT_TRUE(IsInsideTheScreen(PlaceOf(save)));
  PointAt(save, 200, 150);
  Type("~/my presets/wave_1(a)#@!");
  Screenshot("save-dialog.png");
  Key(XK_Return);
  const fs::path file = Home() / "my presets" / "wave_1(a)#@!.preset";
  ASSERT_TRUE(WaitFor([&] { return fs::exists(file) && fs::file_size(file) > 0; })) << Out() << Err();
  ASSERT_TRUE(WaitFor([&] { return Shown().size() == 1; }));

  Click(editor, 20, 75);
  ASSERT_TRUE(WaitFor([&] { return Reported("Delay").back() < saved - 50; })) << Out();

  // The open dialog starts where the preset went; in its list, a letter finds the file.
  known = Shown();
  Click(editor, 225, 25);
  const Window load = NewWindow(known);
  ASSERT_NE(load, 0u) << Err();
  EXPECT_EQ(Title(load), "Load Preset");
  PointAt(load, 200, 150);
  Key(XK_Tab);
  Key(XK_w);
  Screenshot("load-dialog.png");
  Key(XK_Return);
  ASSERT_TRUE(WaitFor([&] { return Reported("Delay").back() == saved; })) << Out() << Err();
  EXPECT_EQ(Err(), "");
  CloseEditor();
}

// Audio chosen as a preset is refused as binary, the box on the console one line that quotes none
// of its bytes; the value set stays.
TEST_F(LiveInputTest, AudioChosenAsAPresetIsRefusedInOneLine)
{
  std::string audio = std::string("RIFF\xF4\x01\0\0WAVEfmt \x10\0\0\0\x01\0\x02\0", 24);
  for (int n = 0; n < 100; ++n)
    audio += std::string("<\xF9\0\xF8", 4);
  ZentuTest::WriteFile(Home() / "audio.wav", audio);
  Start(kPresetSkin);
  Click(editor, 250, 75);
  ASSERT_TRUE(WaitFor([&] { return !Reported("Delay").empty(); })) << Out() << Err();
  const double set = Reported("Delay").back();
  const std::set<Window> known = Shown();
  Click(editor, 225, 25);
  const Window load = NewWindow(known);
  ASSERT_NE(load, 0u) << Err();
  PointAt(load, 200, 150);
  Type("~/audio.wav");
  Key(XK_Return);
  const Window box = AwaitWindow("Load Preset Error");
  ASSERT_NE(box, 0u) << Out() << Err();
  EXPECT_NE(Out().find("\n[Load Preset Error] Could not load preset file. Invalid preset file. cannot read '" +
                       (Home() / "audio.wav").string() + "': not a text file (it holds binary data)\n"),
            std::string::npos)
      << Out();
  PointAt(box, 10, 10);
  Key(XK_Return);
  EXPECT_TRUE(Gone(box));
  EXPECT_EQ(Reported("Delay").back(), set);
  EXPECT_EQ(Err(), "");
  CloseEditor();
}

// A path copied in another program is pasted into the file dialog; a name copied there can be
// pasted in another program.
TEST_F(LiveInputTest, TheClipboardCarriesAPathIntoTheFileDialogAndTextOutOfIt)
{
  fs::create_directories(Home() / "pasted");
  Start(kPresetSkin);
  std::set<Window> const known = Shown();
  Click(editor, 75, 25);
  const Window save = NewWindow(known);
  ASSERT_NE(save, 0u) << Err();
  PointAt(save, 200, 150);

  // Copied: the name box's whole text, selected with Ctrl+A.
  Type("copied_name");
  Key(XK_a, XK_Control_L);
  Key(XK_c, XK_Control_L);
  const Window requestor = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
  std::string copied;
  ASSERT_TRUE(WaitFor([&] {
    return XGetSelectionOwner(x, XInternAtom(x, "CLIPBOARD", False)) != 0 &&
           ZentuTest::PasteSelection(x, requestor, "CLIPBOARD", copied, std::chrono::seconds(2)) &&
           copied == "copied_name";
  })) << copied;

  // Another program copies a path: it is pasted over the selection and saved there.
  const ZentuTest::CClipboardOwner other(display.GetName(), (Home() / "pasted" / "from elsewhere").string());
  ASSERT_TRUE(other.IsOpen());
  Key(XK_a, XK_Control_L);
  Key(XK_v, XK_Control_L);
  Key(XK_Return);
  const fs::path file = Home() / "pasted" / "from elsewhere.preset";
  EXPECT_TRUE(WaitFor([&] { return fs::exists(file); })) << Out() << Err();
  XDestroyWindow(x, requestor);
  CloseEditor();
}

// The wheel over a knob moves it at once: no click in the editor first.
TEST_F(LiveInputTest, TheWheelOverTheTriggerKnobMovesItWithoutAClickFirst)
{
  Start();
  ASSERT_TRUE(WheelUpOverTheTriggerKnob()) << Out() << Err();
  EXPECT_GT(Reported("Trigger Value").back(), 0.0);
  // A wheel-up repeated while the first report was awaited may still arrive: down is below the
  // highest.
  EXPECT_TRUE(ZentuTest::RepeatUntil([&] { Wheel(false); },
                                     [&] {
                                       const std::vector<double> values = Reported("Trigger Value");
                                       return values.back() < *std::max_element(values.begin(), values.end());
                                     }))
      << Out();
  CloseEditor();
}

// A tooltip the skin defines shows by the pointer once it rests, a pop-up of its own kind.
TEST_F(LiveInputTest, ATooltipTheSkinDefinesShowsWhereThePointerRests)
{
  Start(R"(<SKIN width="300" height="100" background_color="#203040">
  <TEXT value="Point here" width="300" height="100"><TOOLTIP text="Trigger level of the sweep"/></TEXT>
</SKIN>)");
  const std::set<Window> known = Shown();
  PointAt(editor, 10, 10);
  PointAt(editor, 150, 50);
  const Window tip = NewWindow(known);
  ASSERT_NE(tip, 0u) << Err();
  EXPECT_TRUE(Has(Atoms(tip, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_TOOLTIP"));
  XWindowAttributes attributes{};
  XGetWindowAttributes(x, tip, &attributes);
  EXPECT_TRUE(attributes.override_redirect);
  const SPlace place = PlaceOf(tip);
  const SPlace over = PlaceOf(editor);
  EXPECT_TRUE(IsInsideTheScreen(place));
  EXPECT_LT(std::abs(place.top - (over.top + 50)), 60);
  EXPECT_TRUE(WaitFor([&] { return Colours(tip) > 2; })) << "the tip's text is drawn";
  Screenshot("tooltip.png");
  CloseEditor();
}

// On a small screen, a right click by the editor's bottom-right corner.
class LiveMenuTest : public LiveInputTest, public ::testing::WithParamInterface<const char*>
{
protected:
  LiveMenuTest() : LiveInputTest(GetParam()) {}
};

TEST_P(LiveMenuTest, TheMenuAndItsSubMenuOpenInsideTheScreen)
{
  Start();
  const SPlace shown = PlaceOf(editor);
  const std::set<Window> known = Shown();
  Click(editor, shown.width - 6, shown.height - 6, 3);
  const Window menu = NewWindow(known);
  ASSERT_NE(menu, 0u) << Err();
  EXPECT_TRUE(IsInsideTheScreen(PlaceOf(menu))) << PlaceOf(menu).left << "," << PlaceOf(menu).top;
  ASSERT_TRUE(WaitFor([&] { return Colours(menu) > 2; })) << "the menu is drawn";
  EXPECT_TRUE(Has(Atoms(menu, "_NET_WM_WINDOW_TYPE"), "_NET_WM_WINDOW_TYPE_POPUP_MENU"));
  // The first entry opens the factory presets.
  const std::set<Window> withMenu = Shown();
  Click(menu, 20, 12);
  const Window sub = NewWindow(withMenu);
  ASSERT_NE(sub, 0u) << Err();
  EXPECT_TRUE(IsInsideTheScreen(PlaceOf(sub))) << PlaceOf(sub).left << "," << PlaceOf(sub).top;
  ASSERT_TRUE(WaitFor([&] { return Colours(sub) > 2; }));
  Screenshot((std::string("menu-") + GetParam() + ".png").c_str());
  Key(XK_Escape);
  Key(XK_Escape);
  EXPECT_TRUE(WaitFor([&] { return Shown().size() == 1; }));
  CloseEditor();
}

// The issue's laptop screen, and one just wider than the editor (the menu flips leftwards).
INSTANTIATE_TEST_SUITE_P(Screens, LiveMenuTest, ::testing::Values("1366x768x24", "860x600x24"));

// Under a window manager: the editor framed and named, a fixed size it may not change, the
// fine-edit box without a title bar, and the wheel working as without one.
TEST_F(LiveInputTest, UnderAWindowManagerTheWindowsAreNamedSizedAndDecoratedByKind)
{
  CWindowManager manager(display.GetName());
  if (!manager.IsStarted())
    GTEST_SKIP() << "openbox is not installed (scripts/install-deps installs it)";
  ASSERT_TRUE(AwaitWindowManager(x));
  Start();
  XClassHint names{};
  ASSERT_NE(XGetClassHint(x, editor, &names), 0);
  EXPECT_STREQ(names.res_name, "wavelorn-host");
  EXPECT_STREQ(names.res_class, "Wavelorn");
  XFree(names.res_name);
  XFree(names.res_class);
  // The manager's answer: movable, closable, neither resizable nor maximisable.
  ASSERT_TRUE(WaitFor([&] { return !Atoms(editor, "_NET_WM_ALLOWED_ACTIONS").empty(); }));
  const std::vector<Atom> allowed = Atoms(editor, "_NET_WM_ALLOWED_ACTIONS");
  EXPECT_TRUE(Has(allowed, "_NET_WM_ACTION_CLOSE"));
  EXPECT_FALSE(Has(allowed, "_NET_WM_ACTION_RESIZE"));
  EXPECT_FALSE(Has(allowed, "_NET_WM_ACTION_MAXIMIZE_HORZ"));
  const std::vector<Atom> frame = Atoms(editor, "_NET_FRAME_EXTENTS");
  ASSERT_EQ(frame.size(), 4u);
  EXPECT_GT(frame[2], 10u) << "the editor has a title bar";
  Screenshot("editor-under-openbox.png");

  // The wheel, then a double click, on the knob: the fine-edit box, bordered only.
  ASSERT_TRUE(WheelUpOverTheTriggerKnob()) << Out() << Err();
  const std::set<Window> known = Shown();
  Click(editor, kTriggerValueKnobX, kKnobY);
  Click(editor, kTriggerValueKnobX, kKnobY);
  const Window fine = NewWindow(known);
  ASSERT_NE(fine, 0u) << Err();
  EXPECT_EQ(Title(fine), "Trigger Value");
  Window owner = 0;
  ASSERT_NE(XGetTransientForHint(x, fine, &owner), 0);
  EXPECT_EQ(owner, editor);
  ASSERT_TRUE(WaitFor([&] { return Atoms(fine, "_NET_FRAME_EXTENTS").size() == 4; }));
  EXPECT_LT(Atoms(fine, "_NET_FRAME_EXTENTS")[2], 5u) << "a title bar on the fine-edit box";
  Screenshot("fine-edit-under-openbox.png");
  Key(XK_Escape);
  EXPECT_TRUE(WaitFor([&] { return Shown().size() == 1; }));
  CloseEditor();
}

// The editor's close button while its settings dialog is open: the editor takes no input then,
// so the program goes on and the dialog's Ok still saves its settings.
TEST_F(LiveInputTest, UnderAWindowManagerClosingTheEditorWhileItsDialogIsOpenKeepsTheDialog)
{
  CWindowManager manager(display.GetName());
  if (!manager.IsStarted())
    GTEST_SKIP() << "openbox is not installed (scripts/install-deps installs it)";
  ASSERT_TRUE(AwaitWindowManager(x));
  Start();
  std::set<Window> known = Shown();
  Click(editor, kMenuX, kMenuY, 3);
  const Window menu = NewWindow(known);
  ASSERT_NE(menu, 0u) << Err();
  ASSERT_TRUE(WaitFor([&] { return Colours(menu) > 1; }));
  Click(menu, kMenuEntryX, kGlobalSettingsEntryY);
  const Window dialog =
      FindWindow([](const std::string& title) { return title.find("Global Settings") != std::string::npos; });
  ASSERT_NE(dialog, 0u) << Err();
  ASSERT_TRUE(WaitFor([&] { return Colours(dialog) > 1; }));
  // The settings dialog keeps its size: the manager offers neither resizing nor maximising.
  ASSERT_TRUE(WaitFor([&] { return !Atoms(dialog, "_NET_WM_ALLOWED_ACTIONS").empty(); }));
  EXPECT_FALSE(Has(Atoms(dialog, "_NET_WM_ALLOWED_ACTIONS"), "_NET_WM_ACTION_RESIZE"));
  EXPECT_FALSE(Has(Atoms(dialog, "_NET_WM_ALLOWED_ACTIONS"), "_NET_WM_ACTION_MAXIMIZE_VERT"));
  const fs::path settings = folder.Path() / "Ostrel Audio" / "Wavelorn" / "global.pref";
  ASSERT_FALSE(fs::exists(settings));

  ZentuTest::SendClose(x, editor);
  // Return after the close, with the pointer over the dialog: the dialog's Ok.
  PointAt(dialog, 300, 400);
  Key(XK_Return);
  EXPECT_TRUE(WaitFor([&] { return fs::exists(settings); })) << "the dialog's Ok was lost" << Err();
  EXPECT_TRUE(WaitFor([&] { return Shown().count(dialog) == 0; }));
  EXPECT_FALSE(program->HasExited());
  EXPECT_EQ(Shown().count(editor), 1u);
  CloseEditor();
}

} // namespace
