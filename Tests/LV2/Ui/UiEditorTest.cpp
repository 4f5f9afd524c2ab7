// The plug-in's editor as an LV2 host shows it: the bundle's UI inside an X window of the host's,
// on a display of the test's own, with the plug-in's audio running on a thread of its own and the
// person's pointer made with the X server's test extension.

#include "LV2/Ui/HostedUi.h"

#include "Lv2UiRetakes.h"

#include "Host/Live/FactorySkinPlaces.h"
#include "Host/StateChunk.h"
#include "Support/EnvironmentGuard.h"
#include "Support/Eventually.h"
#include "Support/ProcessEnd.h"
#include "Support/TempFolder.h"
#include "Support/VirtualDisplay.h"
#include "Support/Watchdog.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <malloc.h>

#include "Support/XProbe.h"

#include <algorithm>
#include <cstring>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using namespace ZentuTest;
using namespace FactorySkinPlaces;

// The window as a person's screenshot of it takes it (xwd, read by ImageMagick), row by row as
// 0xRRGGBB; no pixels when it could not be taken.
SPicture CapturedByXwd(const std::string& displayName, Window window, const CTempFolder& folder)
{
  SPicture picture;
  char id[32] = {};
  std::snprintf(id, sizeof id, "0x%lx", static_cast<unsigned long>(window));
  const std::string xwd = (folder.Path() / "capture.xwd").string();
  const std::string ppm = (folder.Path() / "capture.ppm").string();
  if (RunToEnd({"xwd", "-silent", "-display", displayName, "-id", id, "-out", xwd}) != 0 ||
      RunToEnd({"convert", xwd, "-depth", "8", ppm}) != 0)
    return picture;
  std::ifstream in(ppm, std::ios::binary);
  // The header's words, past the comments (the window's name) between them.
  const auto word = [&in] {
    std::string text;
    while (in >> text && text[0] == '#')
      in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    return text;
  };
  const std::string magic = word();
  const int width = std::atoi(word().c_str());
  const int height = std::atoi(word().c_str());
  const int most = std::atoi(word().c_str());
  in.get();
  if (!in || magic != "P6" || most != 255 || width <= 0 || height <= 0)
    return picture;
  std::vector<unsigned char> bytes(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
    return picture;
  for (std::size_t at = 0; at < bytes.size(); at += 3)
    picture.pixels.push_back((std::uint32_t{bytes[at]} << 16) | (std::uint32_t{bytes[at + 1]} << 8) | bytes[at + 2]);
  picture.width = width;
  picture.height = height;
  return picture;
}

TEST_F(UiEditorTest, TheEditorIsAChildOfTheHostsWindowOfItsOwnSizeAndAsksTheHostForIt)
{
  CHostedUi ui(x, *library, *plugin, features);
  ASSERT_NE(ui.handle, nullptr) << features.Log();
  ASSERT_NE(ui.Widget(), 0u);
  EXPECT_EQ(ParentOf(ui.Widget()), ui.parent);
  ASSERT_TRUE(AwaitPainted(ui));
  XWindowAttributes attributes{};
  ASSERT_NE(XGetWindowAttributes(x, ui.Widget(), &attributes), 0);
  EXPECT_GT(attributes.width, 600);
  EXPECT_GT(attributes.height, 400);
  EXPECT_EQ(ui.asked, std::make_pair(attributes.width, attributes.height));
  XSizeHints hints{};
  long supplied = 0;
  ASSERT_NE(XGetWMNormalHints(x, ui.Widget(), &hints, &supplied), 0);
  EXPECT_EQ(hints.base_width, attributes.width);
  EXPECT_EQ(hints.max_height, attributes.height);
}

// A button clicked and a knob turned in the editor reach the host as writes to their ports; the
// host setting a port (automation, another UI) moves the editor's button through run().
TEST_F(UiEditorTest, ControlsGoBothWaysBetweenTheEditorAndTheHost)
{
  const int bypass = plugin->Port("Bypass");
  const int delay = plugin->Port("Delay");
  ASSERT_GE(bypass, 0);
  ASSERT_GE(delay, 0);
  CHostedUi ui(x, *library, *plugin, features);
  ASSERT_NE(ui.handle, nullptr) << features.Log();
  ASSERT_TRUE(AwaitPainted(ui));
  const std::vector<std::uint32_t> bypassOff = Area(ui.Widget(), kBypassButtonX, kMenuButtonY);

  PointAt(x, ui.Widget(), kBypassButtonX, kMenuButtonY);
  ClickButton(x, 1);
  ASSERT_TRUE(IdleUntil({&ui}, [&] { return ui.LastWritten(bypass) == 1.0f; })) << ui.Written().size();
  ASSERT_TRUE(IdleUntil({&ui}, [&] { return Area(ui.Widget(), kBypassButtonX, kMenuButtonY) != bypassOff; }));
  const std::vector<std::uint32_t> bypassOn = Area(ui.Widget(), kBypassButtonX, kMenuButtonY);

  PointAt(x, ui.Widget(), kDelayKnobX, kKnobY);
  ClickButton(x, 4);
  ASSERT_TRUE(IdleUntil({&ui}, [&] { return ui.LastWritten(delay) > 0.0f; })) << ui.Written().size();

  // The host's change: no write comes back for it, and the button shows it. Its port is set back
  // once a block has read the host's write of the click.
  const std::size_t writes = ui.Written().size();
  ASSERT_NO_FATAL_FAILURE(AwaitBlocks(2));
  plugin->SetPort(bypass, 0.0f);
  EXPECT_TRUE(IdleUntil({&ui}, [&] { return Area(ui.Widget(), kBypassButtonX, kMenuButtonY) == bypassOff; }));
  plugin->SetPort(bypass, 1.0f);
  EXPECT_TRUE(IdleUntil({&ui}, [&] { return Area(ui.Widget(), kBypassButtonX, kMenuButtonY) == bypassOn; }));
  EXPECT_EQ(ui.Written().size(), writes);
}

// Alt pressed over the editor and let go over another window (Alt+Tab, a window manager's Alt+F4)
// is not held at the next click: a click on each switch turns it on, and resets nothing.
TEST_F(UiEditorTest, AfterAltLetGoOverAnotherWindowAClickOnEachSwitchTurnsItOn)
{
  const int sync = plugin->Port("Sync");
  const int bypass = plugin->Port("Bypass");
  ASSERT_GE(sync, 0);
  ASSERT_GE(bypass, 0);
  CHostedUi ui(x, *library, *plugin, features);
  ASSERT_NE(ui.handle, nullptr) << features.Log();
  ASSERT_TRUE(AwaitPainted(ui));
  const Window other = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 80, 60, 0, 0, 0x808080);
  XMapWindow(x, other);
  XSync(x, False);

  // The background takes the click, and the editor the keyboard; the server keeps the order of
  // what follows for the editor.
  PointAt(x, ui.Widget(), kMenuX, kMenuY);
  ClickButton(x, 1);
  const KeyCode alt = XKeysymToKeycode(x, XK_Alt_L);
  XTestFakeKeyEvent(x, alt, True, CurrentTime);
  XSetInputFocus(x, other, RevertToParent, CurrentTime);
  XTestFakeKeyEvent(x, alt, False, CurrentTime);
  XSync(x, False);

  for (const auto& [port, at] : {std::pair{sync, kSyncButtonX}, std::pair{bypass, kBypassButtonX}})
  {
    SCOPED_TRACE(at);
    PointAt(x, ui.Widget(), at, kMenuButtonY);
    ClickButton(x, 1);
    EXPECT_TRUE(IdleUntil({&ui}, [&, port = port] { return ui.LastWritten(port) == 1.0f; })) << ui.LastWritten(port);
  }
  XDestroyWindow(x, other);
}

// A host that keeps its own value of a control (its automation plays it) answers the editor's
// write with that value, or says nothing (a host in Touch with its touch automation playing): the
// plug-in runs with the host's value, and the editor shows it. A write the host took stands. So for
// the first control port (a switch) and for the last (a list of two, its second chosen).
TEST_F(UiEditorTest, AWriteTheHostRefusedLeavesThePluginAndTheEditorWithTheHostsValue)
{
  SHostGives gives;
  const auto click = [this](CHostedUi& ui, int at, bool list) {
    const std::size_t windows = TopWindows(x).size();
    PointAt(x, ui.Widget(), at, kMenuButtonY);
    ClickButton(x, 1);
    if (!list)
      return;
    Window menu = 0;
    ASSERT_TRUE(Eventually([&] {
      return TopWindows(x).size() > windows && IsPainted(x, menu = TopWindows(x).back().window);
    })) << "no list";
    XWindowAttributes attributes{};
    XGetWindowAttributes(x, menu, &attributes);
    PointAt(x, menu, attributes.width / 2, attributes.height * 3 / 4);
    ClickButton(x, 1);
  };
  const struct
  {
    const char* name;
    int at;
    bool list;
  } controls[] = {{"Bypass", kBypassButtonX, false}, {"Trigger Direction", kTriggerDirectionButtonX, true}};
  for (const auto& row : {std::pair{controls[0], true}, std::pair{controls[1], true}, std::pair{controls[0], false},
                          std::pair{controls[1], false}})
  {
    // Named, not bound: a lambda may not take a structured binding in C++17.
    const auto& control = row.first;
    const bool answers = row.second;
    SCOPED_TRACE(std::string(control.name) + (answers ? ", the host answering" : ", the host saying nothing"));
    gives.answers = answers;
    gives.touch = !answers;
    const int port = plugin->Port(control.name);
    ASSERT_GE(port, 0);
    plugin->SetPort(port, 0.0f);
    ASSERT_NO_FATAL_FAILURE(AwaitBlocks(2));
    CHostedUi ui(x, *library, *plugin, features, gives);
    ASSERT_NE(ui.handle, nullptr) << features.Log();
    ASSERT_TRUE(AwaitPainted(ui));
    const std::vector<std::uint32_t> off = Area(ui.Widget(), control.at, kMenuButtonY);

    ui.KeepOwnValueOf(port);
    ASSERT_NO_FATAL_FAILURE(click(ui, control.at, control.list));
    ASSERT_TRUE(IdleUntil({&ui}, [&] { return ui.LastWritten(port) == 1.0f; })) << ui.Written().size();
    EXPECT_EQ(plugin->PortValue(port), 0.0f);
    EXPECT_TRUE(IdleUntil({&ui}, [&] { return Area(ui.Widget(), control.at, kMenuButtonY) == off; }))
        << "the editor kept the value its host refused";

    ui.Close();
    CHostedUi taking(x, *library, *plugin, features, gives);
    ASSERT_NE(taking.handle, nullptr) << features.Log();
    ASSERT_TRUE(AwaitPainted(taking));
    ASSERT_NO_FATAL_FAILURE(click(taking, control.at, control.list));
    ASSERT_TRUE(IdleUntil({&taking}, [&] { return taking.LastWritten(port) == 1.0f; }));
    // Answered at the idle call after the write; a block after that would take the port again.
    taking.Idle();
    ASSERT_NO_FATAL_FAILURE(AwaitBlocks(4));
    EXPECT_TRUE(IdleUntil({&taking}, [&] { return Area(taking.Widget(), control.at, kMenuButtonY) != off; }));
    EXPECT_EQ(plugin->PortValue(port), 1.0f);
  }
}

// A host that names ports the plug-in lacks in its port_event, hundreds of thousands of them: the
// editor keeps nothing of them.
TEST_F(UiEditorTest, PortEventsOfPortsThePluginLacksKeepNothing)
{
  CHostedUi ui(x, *library, *plugin, features);
  ASSERT_NE(ui.handle, nullptr) << features.Log();
  ASSERT_TRUE(AwaitPainted(ui));
  const auto heldBytes = [] {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks + info.hblkhd);
  };
  const long long before = heldBytes();
  const float value = 1.0f;
  for (std::uint32_t port = 1000; port < 301000; ++port)
    library->Descriptor()->port_event(ui.handle, port, sizeof value, 0, &value);
  EXPECT_TRUE(ui.Idle());
  EXPECT_LT(heldBytes() - before, 512 * 1024) << "bytes kept";
}

// The host saves the state on a thread of its own while the editor's menu is open: the save returns
// with the menu still open. A state it restores then closes the menu first, and the view takes the
// restored span, which the next save holds.
TEST_F(UiEditorTest, AStateSavedWhileTheMenuIsOpenLeavesItAndOneRestoredClosesItFirst)
{
  CHostedUi ui(x, *library, *plugin, features);
  ASSERT_NE(ui.handle, nullptr) << features.Log();
  ASSERT_TRUE(AwaitPainted(ui));
  const std::size_t windows = TopWindows(x).size();
  ASSERT_NE(RightClickForPopUp(ui.Widget(), kMenuX, kMenuY, windows), 0u);

  // On the host's thread; should it wait for the menu, Escape lets it go on.
  const auto onHostThread = [&](const std::function<void()>& call) {
    std::atomic<bool> done{false};
    std::thread host([&] {
      call();
      done.store(true);
    });
    const bool returned = Eventually([&] { return done.load(); });
    if (!returned)
      TypeKey(x, XK_Escape);
    host.join();
    return returned;
  };
  std::string saved;
  std::size_t windowsAfterSave = 0;
  EXPECT_TRUE(onHostThread([&] {
    saved = plugin->Save();
    windowsAfterSave = TopWindows(x).size();
  })) << "the save waited for the menu";
  EXPECT_FALSE(saved.empty());
  EXPECT_GT(windowsAfterSave, windows) << "the save closed the menu";

  const std::string spanSeven = StateChunk(
      "<?xml version=\"1.0\" ?><Preset><version>2</version><progName>Span</progName><GUI><useDefault>1</useDefault>"
      "<version>2</version><state><version>2</version><paramStates><paramCount>1</paramCount><param0><name>time_span"
      "</name><value>7</value></param0></paramStates><curveStates><curveCount>0</curveCount></curveStates>"
      "<surfaceStates><surfaceCount>0</surfaceCount></surfaceStates><stringStates><stringCount>0</stringCount>"
      "</stringStates><collectionCountStates><collectionCount>0</collectionCount></collectionCountStates></state>"
      "</GUI></Preset>");
  bool restored = false;
  std::size_t windowsAfterRestore = 0;
  EXPECT_TRUE(onHostThread([&] {
    restored = plugin->Restore(spanSeven);
    windowsAfterRestore = TopWindows(x).size();
  }));
  EXPECT_TRUE(restored) << features.Log();
  EXPECT_EQ(windowsAfterRestore, windows) << "the menu stayed over the restored view";
  const std::string again = plugin->Save();
  EXPECT_NE(again.find("<name>time_span</name><value>7"), std::string::npos) << again.substr(56);
  EXPECT_EQ(saved.find("<name>time_span</name><value>7"), std::string::npos);
}

// A controller the instance's state maps moves its parameter on the audio thread: the host hears of
// it from the UI at its next idle call.
TEST_F(UiEditorTest, AControllerOnTheAudioThreadReachesTheHostAtTheNextIdleCall)
{
  ASSERT_NO_FATAL_FAILURE(RestartWithDelayOnAController());
  const int delay = plugin->Port("Delay");
  CHostedUi ui(x, *library, *plugin, features);
  ASSERT_NE(ui.handle, nullptr) << features.Log();
  ASSERT_TRUE(AwaitPainted(ui));
  plugin->SendController(0xB2, 7, 127);
  EXPECT_TRUE(IdleUntil({&ui}, [&] { return ui.LastWritten(delay) == 300.0f; })) << ui.LastWritten(delay);
}

// Controllers move Delay and Bypass while no editor is open, the host's ports left where they were:
// the editor, once opened, writes the plug-in's values to the host, which then shows and saves what
// is heard. It writes nothing else, whether the host showed it its ports or not, and leaves alone
// a port the host shows moved since the plug-in last took it (run() takes the host's value next).
TEST_F(UiEditorTest, ControllersMovedWhileNoEditorWasOpenReachTheHostWhenOneOpens)
{
  const std::string state = MidiMappedStateChunk(std::string(kBypassOnController64) + kDelayOnController7);
  const struct
  {
    const char* label;
    bool showsPorts;
    bool delayMoved;
  } cases[] = {
      {"the host shows the editor its ports", true, false},
      {"the host shows the editor nothing", false, false},
      {"the host shows Delay moved", true, true},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.label);
    plugin.reset();
    plugin = std::make_unique<CLv2Plugin>(bundle, kStereoUri, features, state);
    ASSERT_TRUE(plugin->IsRunning()) << features.Log();
    const int delay = plugin->Port("Delay");
    const int bypass = plugin->Port("Bypass");
    plugin->SetPort(delay, 50.0f);
    ASSERT_NO_FATAL_FAILURE(AwaitBlocks(2));
    // One message a block.
    plugin->SendController(0xB2, 7, 127);
    ASSERT_NO_FATAL_FAILURE(AwaitBlocks(2));
    plugin->SendController(0xB0, 64, 127);
    ASSERT_NO_FATAL_FAILURE(AwaitBlocks(2));

    SHostGives gives;
    gives.showsPorts = c.showsPorts;
    CHostedUi ui(x, *library, *plugin, features, gives);
    ASSERT_NE(ui.handle, nullptr) << features.Log();
    if (c.delayMoved)
    {
      const float moved = 120.0f;
      library->Descriptor()->port_event(ui.handle, static_cast<std::uint32_t>(delay), sizeof moved, 0, &moved);
    }
    const float delayHeard = c.delayMoved ? 50.0f : 300.0f;
    EXPECT_TRUE(IdleUntil({&ui}, [&] { return ui.LastWritten(bypass) == 1.0f; })) << ui.LastWritten(bypass);
    ASSERT_TRUE(AwaitPainted(ui));
    for (const auto& [port, value] : ui.Written())
      EXPECT_TRUE((static_cast<int>(port) == delay && !c.delayMoved) || static_cast<int>(port) == bypass)
          << port << " = " << value;
    EXPECT_EQ(ui.Written().size(), c.delayMoved ? 1u : 2u);
    EXPECT_EQ(plugin->PortValue(delay), delayHeard);
    EXPECT_EQ(plugin->PortValue(bypass), 1.0f);
  }
}

// A preset of the host's own (the plug-in's state and the host's ports together) loaded three times,
// with the editor open or with an editor opened after each load before a block took it: the
// plug-in runs with the same value each time, and the editor writes nothing stale to the host.
// Saved in the cycle the host moved Delay from 150 to 20, the preset's port wins and no Delay is
// written; saved after a controller moved Delay to 300 while the host's port stayed at 150, the
// state's 300 stands and the host hears of it.
TEST_F(UiEditorTest, AHostsPresetLoadsTheSameWithAnEditorAndNothingStaleReachesTheHost)
{
  const struct
  {
    const char* label;
    bool controllerMoved;
    bool openAfterEachLoad;
    const char* heard;
  } cases[] = {
      {"the port moved before the save, the editor open", false, false, "20"},
      {"the port moved before the save, an editor opened after each load", false, true, "20"},
      {"a controller's move in the state, the editor open", true, false, "300"},
      {"a controller's move in the state, an editor opened after each load", true, true, "300"},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.label);
    ASSERT_NO_FATAL_FAILURE(RestartWithDelayOnAController());
    const int delay = plugin->Port("Delay");
    plugin->SetPort(delay, 150.0f);
    ASSERT_NO_FATAL_FAILURE(AwaitBlocks(2));
    if (c.controllerMoved)
    {
      plugin->SendController(0xB2, 7, 127);
      ASSERT_NO_FATAL_FAILURE(AwaitBlocks(2));
    }
    CLv2Plugin::SPreset preset = plugin->SavePreset();
    if (!c.controllerMoved)
      preset.ports[static_cast<std::size_t>(delay)] = 20.0f;
    ASSERT_EQ(StateValueOf(plugin->Save(), delay), c.controllerMoved ? "300" : "150");
    plugin->SetPort(delay, 80.0f);
    ASSERT_NO_FATAL_FAILURE(AwaitBlocks(2));

    std::unique_ptr<CHostedUi> ui;
    if (!c.openAfterEachLoad)
    {
      ui = std::make_unique<CHostedUi>(x, *library, *plugin, features);
      ASSERT_NE(ui->handle, nullptr) << features.Log();
      ASSERT_TRUE(AwaitPainted(*ui));
    }
    for (int load = 1; load <= 3; ++load)
    {
      SCOPED_TRACE("load " + std::to_string(load));
      const std::size_t writesBefore = ui != nullptr ? ui->Written().size() : 0;
      if (c.openAfterEachLoad)
      {
        ui.reset();
        plugin->Pause(true);
      }
      ASSERT_TRUE(plugin->LoadPreset(preset)) << features.Log();
      if (c.openAfterEachLoad)
      {
        ui = std::make_unique<CHostedUi>(x, *library, *plugin, features);
        ASSERT_NE(ui->handle, nullptr) << features.Log();
        const bool painted = AwaitPainted(*ui);
        plugin->Pause(false);
        ASSERT_TRUE(painted);
      }
      // Blocks and idle calls enough for a stale write to come and be taken.
      for (int round = 0; round < 4; ++round)
      {
        ASSERT_NO_FATAL_FAILURE(AwaitBlocks(2));
        ui->Idle();
      }
      EXPECT_EQ(StateValueOf(plugin->Save(), delay), c.heard);
      const std::vector<std::pair<std::uint32_t, float>> written = ui->Written();
      for (std::size_t w = c.openAfterEachLoad ? 0 : writesBefore; w < written.size(); ++w)
        EXPECT_TRUE(static_cast<int>(written[w].first) == delay && c.controllerMoved && written[w].second == 300.0f)
            << written[w].first << " = " << written[w].second;
      EXPECT_EQ(plugin->PortValue(delay), std::stof(c.heard));
    }
  }
}

// The editor's own preset (Menu -> Factory Presets -> Flow) writes each port it changes, many at
// once. Whatever the host does with the writes, the plug-in ends on what the host's ports hold, and
// so do the state saved then and the editor: the preset's values where the host takes the writes,
// at once or later; the host's own where it refuses them (a host in Touch, or one that takes them
// and sets its own back before a block reads them: its ports never move), says so or not, or sets
// its own back a while after taking them.
TEST_F(UiEditorTest, TheEditorsOwnPresetEndsOnWhatTheHostsPortsHold)
{
  using EWrites = SHostGives::EWrites;
  const struct
  {
    const char* label;
    EWrites writes;
    bool refuses;
    bool answers;
    bool presetHeld;
  } cases[] = {
      {"takes the writes", EWrites::kTakes, false, false, true},
      {"takes the writes a while later", EWrites::kTakesLater, false, false, true},
      {"refuses the writes and says nothing", EWrites::kTakes, true, false, false},
      {"refuses the writes and answers with its own values", EWrites::kTakes, true, true, false},
      {"takes the writes and sets its own values back a while later", EWrites::kTakesThenSetsOwnBack, false, false,
       false},
  };
  // The host's values, each away from the preset's 0.
  const std::pair<const char*, float> own[] = {{"Stereo Mode", 1.0f},
                                               {"View Mode", 1.0f},
                                               {"Delay", 42.0f},
                                               {"Trigger Value", 0.5f},
                                               {"Trigger Direction", 1.0f}};
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.label);
    plugin.reset();
    plugin = std::make_unique<CLv2Plugin>(bundle, kStereoUri, features);
    ASSERT_TRUE(plugin->IsRunning()) << features.Log();
    for (const auto& [name, value] : own)
    {
      ASSERT_GE(plugin->Port(name), 0) << name;
      plugin->SetPort(plugin->Port(name), value);
    }
    ASSERT_NO_FATAL_FAILURE(AwaitBlocks(2));
    const std::string stateBefore = plugin->Save();
    SHostGives gives;
    gives.answers = c.answers;
    gives.writes = c.writes;
    CHostedUi ui(x, *library, *plugin, features, gives);
    ASSERT_NE(ui.handle, nullptr) << features.Log();
    ASSERT_TRUE(AwaitPainted(ui));
    if (c.refuses)
      for (const int port : plugin->ControlInputs())
        ui.KeepOwnValueOf(port);
    const std::vector<std::uint32_t> delayShown = Area(ui.Widget(), kDelayKnobX, kValueY, 20);

    ASSERT_NO_FATAL_FAILURE(ChooseFlowPreset(ui));
    // Every port written, what the host does later done, and the host had the writes a while.
    ASSERT_TRUE(IdleUntil({&ui},
                          [&] {
                            for (const auto& [name, value] : own)
                              if (ui.LastWritten(plugin->Port(name)) != 0.0f)
                                return false;
                            return !ui.HoldsLateWrites() &&
                                   std::chrono::steady_clock::now() - ui.LastWriteAt() > WavelornLV2::CUiRetakes::kHold;
                          }))
        << ui.Written().size() << " writes";
    // Blocks enough for the plug-in to take the ports again.
    for (int round = 0; round < 3; ++round)
    {
      ASSERT_NO_FATAL_FAILURE(AwaitBlocks(2));
      ui.Idle();
    }

    const std::string stateAfter = plugin->Save();
    const std::vector<std::pair<std::uint32_t, float>> written = ui.Written();
    for (const auto& [name, value] : own)
    {
      SCOPED_TRACE(name);
      const int port = plugin->Port(name);
      EXPECT_EQ(plugin->PortValue(port), c.presetHeld ? 0.0f : value);
      EXPECT_EQ(StateValueOf(stateAfter, port), c.presetHeld ? "0" : StateValueOf(stateBefore, port));
      EXPECT_EQ(std::count_if(written.begin(), written.end(),
                              [port](const auto& write) { return static_cast<int>(write.first) == port; }),
                1);
    }
    EXPECT_TRUE(IdleUntil({&ui}, [&] {
      return (Area(ui.Widget(), kDelayKnobX, kValueY, 20) == delayShown) != c.presetHeld;
    })) << "the editor shows a Delay the plug-in does not run with";
  }
}

// A controller moves Delay with the editor open: the editor writes its value to the host, but it is
// no value of the editor's own, and it stands in the plug-in until the host moves the port, though
// the host keeps its port where it was and says nothing (its automation plays the control) or
// takes the write only a while later; as it stands with a host that takes it at once.
TEST_F(UiEditorTest, AControllersValueStandsWhateverTheHostMakesOfItsWrite)
{
  using EWrites = SHostGives::EWrites;
  const struct
  {
    const char* label;
    EWrites writes;
    bool keeps;
  } cases[] = {
      {"takes the write at once", EWrites::kTakes, false},
      {"keeps its port and says nothing", EWrites::kTakes, true},
      {"takes the write a while later", EWrites::kTakesLater, false},
  };
  for (const auto& c : cases)
  {
    SCOPED_TRACE(c.label);
    ASSERT_NO_FATAL_FAILURE(RestartWithDelayOnAController());
    const int delay = plugin->Port("Delay");
    SHostGives gives;
    gives.writes = c.writes;
    CHostedUi ui(x, *library, *plugin, features, gives);
    ASSERT_NE(ui.handle, nullptr) << features.Log();
    ASSERT_TRUE(AwaitPainted(ui));
    if (c.keeps)
      ui.KeepOwnValueOf(delay);
    plugin->SendController(0xB2, 7, 127);
    ASSERT_TRUE(IdleUntil({&ui}, [&] { return ui.LastWritten(delay) == 300.0f; })) << ui.LastWritten(delay);
    // Once the host has had the write as long as the editor waits before the plug-in takes its own
    // values' ports again: an idle call after that, and blocks enough for the plug-in to take the
    // port, before a host that takes the write later has taken it (its idle calls do).
    ASSERT_TRUE(IdleUntil({&ui}, [&] {
      return std::chrono::steady_clock::now() - ui.LastWriteAt() > WavelornLV2::CUiRetakes::kHold;
    }));
    ui.Idle();
    ASSERT_NO_FATAL_FAILURE(AwaitBlocks(4));
    EXPECT_EQ(StateValueOf(plugin->Save(), delay), "300") << "the controller's Delay went back to the host's port";
    // And once the host did what it does later.
    ASSERT_TRUE(IdleUntil({&ui}, [&] { return !ui.HoldsLateWrites(); }));
    for (int round = 0; round < 3; ++round)
    {
      ASSERT_NO_FATAL_FAILURE(AwaitBlocks(2));
      ui.Idle();
    }
    EXPECT_EQ(StateValueOf(plugin->Save(), delay), "300");
    EXPECT_EQ(plugin->PortValue(delay), c.keeps ? 0.0f : 300.0f);
  }
}

// The editor closed at once after its own preset, before the host had the writes a while, a host
// keeping its own Delay (its automation plays it) and saying nothing: the plug-in ends on the
// host's Delay all the same, as the host shows and saves it. No idle call comes between the one
// that wrote the preset and the close.
TEST_F(UiEditorTest, AnEditorClosedAtOnceAfterItsOwnPresetLeavesThePluginOnTheHostsValue)
{
  const int delay = plugin->Port("Delay");
  ASSERT_GE(delay, 0);
  plugin->SetPort(delay, 42.0f);
  ASSERT_NO_FATAL_FAILURE(AwaitBlocks(2));
  const std::string hosts = StateValueOf(plugin->Save(), delay);
  ASSERT_NE(hosts, "0");
  CHostedUi ui(x, *library, *plugin, features);
  ASSERT_NE(ui.handle, nullptr) << features.Log();
  ASSERT_TRUE(AwaitPainted(ui));
  ui.KeepOwnValueOf(delay);
  ASSERT_NO_FATAL_FAILURE(ChooseFlowPreset(ui));
  ASSERT_TRUE(IdleUntil({&ui}, [&] { return ui.LastWritten(delay) == 0.0f; })) << ui.Written().size() << " writes";
  ui.Close();
  // Blocks enough for the plug-in to take the port again.
  ASSERT_NO_FATAL_FAILURE(AwaitBlocks(4));
  EXPECT_EQ(plugin->PortValue(delay), 42.0f);
  EXPECT_EQ(StateValueOf(plugin->Save(), delay), hosts) << "the plug-in stayed on the preset's Delay";
}

// A preset the host saved of its own at the default span with no editor open holds no span. Loaded
// three times with the editor closed, then three times with it open (whose state holds the span it
// shows), each load is taken and says nothing on the host's log, the loads that change nothing too.
TEST_F(UiEditorTest, AStateWithoutASpanLoadsWithoutAWordWithTheEditorClosedOrOpen)
{
  const CLv2Plugin::SPreset preset = plugin->SavePreset();
  ASSERT_EQ(plugin->Save().find("time_span"), std::string::npos);
  std::unique_ptr<CHostedUi> ui;
  for (const bool open : {false, true})
  {
    SCOPED_TRACE(open ? "the editor open" : "the editor closed");
    if (open)
    {
      ui = std::make_unique<CHostedUi>(x, *library, *plugin, features);
      ASSERT_NE(ui->handle, nullptr) << features.Log();
      ASSERT_TRUE(AwaitPainted(*ui));
    }
    for (int load = 1; load <= 3; ++load)
    {
      SCOPED_TRACE("load " + std::to_string(load));
      const std::size_t logBefore = features.Log().size();
      EXPECT_TRUE(plugin->LoadPreset(preset));
      if (ui != nullptr)
        ui->Idle();
      EXPECT_EQ(features.Log().substr(logBefore), "");
    }
  }
}

// The editor's menu is a pop-up over everything and its dialogs are transient for the host's window
// and take keys, as in the host program's window. The person acts from a thread of their own, on a
// connection of their own, while the host idles the editor.
TEST_F(UiEditorTest, ItsMenuAndDialogsWorkInsideTheHostsWindow)
{
  CHostedUi ui(x, *library, *plugin, features);
  ASSERT_NE(ui.handle, nullptr) << features.Log();
  ASSERT_TRUE(AwaitPainted(ui));
  const Window editor = ui.Widget();
  std::atomic<bool> done{false};
  bool menuIsPopUp = false;
  Window dialogOwner = 0;
  bool dialogWent = false;
  std::thread person([&] {
    Display* const own = OpenProbe(display.GetName());
    const std::size_t windows = TopWindows(own).size();
    PointAt(own, editor, kMenuX, kMenuY);
    ClickButton(own, 3);
    Window menu = 0;
    if (Eventually([&] { return TopWindows(own).size() > windows && IsPainted(own, menu = TopWindows(own).back().window); }))
    {
      XWindowAttributes attributes{};
      XGetWindowAttributes(own, menu, &attributes);
      menuIsPopUp = attributes.override_redirect != False;
      PointAt(own, menu, kMenuEntryX, kGlobalSettingsEntryY);
      ClickButton(own, 1);
      Window dialog = 0;
      if (Eventually([&] { return (dialog = ClientWindowHolding(own, "Global Settings")) != 0 && IsPainted(own, dialog); }))
      {
        XGetTransientForHint(own, dialog, &dialogOwner);
        PointAt(own, dialog, 40, 40);
        TypeKey(own, XK_Escape);
        dialogWent = Eventually([&] { return ClientWindowHolding(own, "Global Settings") == 0; });
      }
    }
    // Whatever came, nothing stays open to hold the host's UI thread.
    TypeKey(own, XK_Escape);
    XCloseDisplay(own);
    done.store(true);
  });
  const bool ended = IdleUntil({&ui}, [&] { return done.load(); });
  person.join();
  ASSERT_TRUE(ended);
  EXPECT_TRUE(menuIsPopUp);
  EXPECT_EQ(dialogOwner, ui.top);
  EXPECT_TRUE(dialogWent);
  // The editor takes clicks again.
  const int bypass = plugin->Port("Bypass");
  PointAt(x, editor, kBypassButtonX, kMenuButtonY);
  ClickButton(x, 1);
  EXPECT_TRUE(IdleUntil({&ui}, [&] { return ui.LastWritten(bypass) == 1.0f; }));
}

// While the editor's menu or a message box of its is open, the host's idle calls return (a host
// that waited would hang this row), and they still work: Escape closes the menu, a click chooses
// Undo in it, a typed first letter and Return choose About, and Escape closes the box About opens.
// The menu is opened again as soon as Undo has reached the host, where the chosen one stood: by
// then that one has left the screen, which would otherwise take the click.
TEST_F(UiEditorTest, TheHostsIdleReturnsWhileAMenuOrAMessageBoxIsOpen)
{
  CHostedUi ui(x, *library, *plugin, features);
  ASSERT_NE(ui.handle, nullptr) << features.Log();
  ASSERT_TRUE(AwaitPainted(ui));
  const Window editor = ui.Widget();
  const std::size_t windows = TopWindows(x).size();
  const auto openMenu = [&] { return RightClickForPopUp(editor, kMenuX, kMenuY, windows); };
  const auto idleAFew = [&ui] {
    for (int i = 0; i < 10; ++i)
      if (!ui.Idle())
        return false;
    return true;
  };

  Window menu = openMenu();
  ASSERT_NE(menu, 0u);
  EXPECT_TRUE(idleAFew());
  EXPECT_GT(TopWindows(x).size(), windows) << "the menu went with the idle calls";
  TypeKey(x, XK_Escape);
  EXPECT_TRUE(IdleUntil({&ui}, [&] { return TopWindows(x).size() == windows; })) << "Escape left the menu open";

  const int bypass = plugin->Port("Bypass");
  PointAt(x, editor, kBypassButtonX, kMenuButtonY);
  ClickButton(x, 1);
  ASSERT_TRUE(IdleUntil({&ui}, [&] { return ui.LastWritten(bypass) == 1.0f; }));
  menu = openMenu();
  ASSERT_NE(menu, 0u);
  EXPECT_TRUE(idleAFew());
  PointAt(x, menu, kMenuEntryX, kUndoEntryY);
  ClickButton(x, 1);
  EXPECT_TRUE(IdleUntil({&ui}, [&] { return ui.LastWritten(bypass) == 0.0f; })) << "Undo did not undo the click";

  const Window chosenFrom = menu;
  menu = openMenu();
  ASSERT_NE(menu, 0u) << "the click that opens the menu again went to the one chosen from";
  ASSERT_NE(menu, chosenFrom) << "the menu chosen from stayed on the screen";
  TypeKey(x, XK_a);
  TypeKey(x, XK_Return);
  Window box = 0;
  ASSERT_TRUE(Eventually([&] { return (box = ClientWindowHolding(x, "About")) != 0 && IsPainted(x, box); }))
      << "About did not open its box";
  EXPECT_TRUE(idleAFew());
  PointAt(x, box, 40, 40);
  TypeKey(x, XK_Escape);
  EXPECT_TRUE(IdleUntil({&ui}, [&] { return ClientWindowHolding(x, "About") == 0; })) << "Escape left the box open";
}

// A host whose windows have a colormap of their own, as a toolkit's have, the editor's window lying
// over the host's main window: a screenshot of the host's window while the editor's menu is open
// shows the editor's picture, as the screen does. (xwd reads the windows of each colormap through
// the lowest of them: had the editor the host's colormap, it would be read through the main window
// beneath, which holds nothing there, and come out black.)
TEST_F(UiEditorTest, AScreenshotOfTheHostsWindowShowsTheEditorUnderItsOpenMenu)
{
  SHostGives gives;
  gives.ownColormap = true;
  CHostedUi ui(x, *library, *plugin, features, gives);
  ASSERT_NE(ui.handle, nullptr) << features.Log();
  ASSERT_TRUE(AwaitPainted(ui));
  const std::size_t windows = TopWindows(x).size();
  const Window menu = RightClickForPopUp(ui.Widget(), kMenuX, kMenuY, windows);
  ASSERT_NE(menu, 0u);
  const CTempFolder folder("wavelorn-capture-");
  const SPicture captured = CapturedByXwd(display.GetName(), ui.top, folder);
  const SPicture shown = ShownPicture(x, ui.Widget());
  const SPlace editorPlace = PlaceOnScreen(x, ui.Widget());
  const SPlace menuPlace = PlaceOnScreen(x, menu);
  const SPlace hostPlace = PlaceOnScreen(x, ui.top);
  TypeKey(x, XK_Escape);
  EXPECT_TRUE(IdleUntil({&ui}, [&] { return TopWindows(x).size() == windows; })) << "Escape left the menu open";
  ASSERT_FALSE(captured.pixels.empty()) << "xwd took no screenshot";
  ASSERT_FALSE(shown.pixels.empty());
  const int left = editorPlace.left - hostPlace.left;
  const int top = editorPlace.top - hostPlace.top;
  ASSERT_LE(left + shown.width, captured.width);
  ASSERT_LE(top + shown.height, captured.height);
  // Where the menu covers the editor, the editor's own window reads nothing.
  const auto underMenu = [&](int px, int py) {
    const int sx = editorPlace.left + px;
    const int sy = editorPlace.top + py;
    return sx >= menuPlace.left && sx < menuPlace.left + menuPlace.width && sy >= menuPlace.top &&
           sy < menuPlace.top + menuPlace.height;
  };
  std::size_t compared = 0;
  std::size_t differing = 0;
  std::size_t black = 0;
  for (int py = 0; py < shown.height; ++py)
    for (int px = 0; px < shown.width; ++px)
    {
      if (underMenu(px, py))
        continue;
      const std::uint32_t pixel = captured.At(left + px, top + py);
      ++compared;
      differing += pixel != shown.At(px, py) ? 1 : 0;
      black += pixel == 0 ? 1 : 0;
    }
  EXPECT_GT(compared, shown.pixels.size() / 2);
  EXPECT_EQ(differing, 0u) << black << " of the " << compared << " pixels of the editor beside the menu are black";
}

// The waveform and the histogram move with the audio the host runs through the plug-in.
TEST_F(UiEditorTest, ThePictureShowsTheSignalRunThroughThePlugin)
{
  CHostedUi ui(x, *library, *plugin, features);
  ASSERT_NE(ui.handle, nullptr) << features.Log();
  ASSERT_TRUE(AwaitPainted(ui));
  const long long start = plugin->Blocks();
  ASSERT_TRUE(IdleUntil({&ui}, [&] { return plugin->Blocks() > start + 40; }));
  const SPicture silent = ShownPicture(x, ui.Widget());
  plugin->SetTone(true);
  EXPECT_TRUE(IdleUntil({&ui}, [&] { return Differing(ShownPicture(x, ui.Widget()).pixels, silent.pixels) > 2000; }));
  // And it moves on while the tone plays.
  const SPicture playing = ShownPicture(x, ui.Widget());
  EXPECT_TRUE(IdleUntil({&ui}, [&] { return Differing(ShownPicture(x, ui.Widget()).pixels, playing.pixels) > 0; }));
}

// Opened and closed again and again while the audio runs, the host's window taken away before the
// UI is let go once in a while (a host ending with the editor open): no crash, no X window left.
TEST_F(UiEditorTest, OpensAndClosesAgainAndAgainWhileTheAudioRuns)
{
  plugin->SetTone(true);
  for (int round = 0; round < 12; ++round)
  {
    SCOPED_TRACE(round);
    CHostedUi ui(x, *library, *plugin, features);
    ASSERT_NE(ui.handle, nullptr) << features.Log();
    ASSERT_TRUE(AwaitPainted(ui));
    if (round % 3 == 2)
    {
      XDestroyWindow(x, ui.top);
      XSync(x, False);
      for (int i = 0; i < 5; ++i)
        ui.Idle();
      ui.top = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 10, 10, 0, 0, 0);
    }
    else
    {
      ui.Close();
      XSync(x, False);
      EXPECT_EQ(ChildCount(ui.parent), 0u);
    }
    // A host may unload the UI's shared object between two editors, and load it again.
    if (round % 4 == 3)
    {
      ui.Close();
      library.reset();
      library = std::make_unique<CLv2UiLibrary>(bundle, bundle.Plugin(kStereoUri));
      ASSERT_NE(library->Descriptor(), nullptr);
    }
  }
  // The audio went on all along.
  const long long blocks = plugin->Blocks();
  EXPECT_TRUE(Eventually([&] { return plugin->Blocks() > blocks; }));
}

// Two instances, each with its editor, in one host: each knob reaches its own instance's host.
TEST_F(UiEditorTest, TwoInstancesEachWithItsEditor)
{
  CLv2Plugin second(bundle, kStereoUri, features);
  ASSERT_TRUE(second.IsRunning());
  CHostedUi first(x, *library, *plugin, features);
  // Side by side, as a person sees them both.
  SHostGives beside;
  beside.x = 900;
  beside.y = 560;
  CHostedUi other(x, *library, second, features, beside);
  ASSERT_NE(first.handle, nullptr) << features.Log();
  ASSERT_NE(other.handle, nullptr) << features.Log();
  ASSERT_TRUE(IdleUntil({&first, &other}, [&] { return IsPainted(x, first.Widget()) && IsPainted(x, other.Widget()); }));
  const int bypass = second.Port("Bypass");
  PointAt(x, other.Widget(), kBypassButtonX, kMenuButtonY);
  ClickButton(x, 1);
  ASSERT_TRUE(IdleUntil({&first, &other}, [&] { return other.LastWritten(bypass) == 1.0f; }));
  EXPECT_TRUE(first.Written().empty());
  // One closes, the other goes on, no longer bypassed: its port set back once a block has read
  // the host's write of the click.
  first.Close();
  ASSERT_NO_FATAL_FAILURE(AwaitBlocksOf(second, 2));
  second.SetPort(bypass, 0.0f);
  plugin->SetTone(true);
  second.SetTone(true);
  const SPicture before = ShownPicture(x, other.Widget());
  EXPECT_TRUE(IdleUntil({&other}, [&] { return Differing(ShownPicture(x, other.Widget()).pixels, before.pixels) > 0; }));
}

// A host without instance-access gets no editor and a line on its log that says why.
TEST_F(UiEditorTest, WithoutInstanceAccessTheHostGetsNoEditorAndALine)
{
  SHostGives without;
  without.instanceAccess = false;
  CHostedUi ui(x, *library, *plugin, features, without);
  EXPECT_EQ(ui.handle, nullptr);
  EXPECT_NE(features.Log().find("needs the host's instance-access feature"), std::string::npos)
      << features.Log();
  EXPECT_EQ(ChildCount(ui.parent), 0u);
}

// A host that gives no window of its own for the editor gets it as a window of its own on the
// screen, titled with the product's name.
TEST_F(UiEditorTest, WithoutAParentTheEditorIsAWindowOfItsOwn)
{
  SHostGives without;
  without.parent = false;
  CHostedUi ui(x, *library, *plugin, features, without);
  ASSERT_NE(ui.handle, nullptr) << features.Log();
  EXPECT_EQ(ParentOf(ui.Widget()), DefaultRootWindow(x));
  EXPECT_EQ(WindowTitle(x, ui.Widget()), "Ostrel's Wavelorn");
  ASSERT_TRUE(AwaitPainted(ui));
  EXPECT_EQ(ChildCount(ui.parent), 0u);
}

} // namespace
