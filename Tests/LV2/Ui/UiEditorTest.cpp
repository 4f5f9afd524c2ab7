// The plug-in's editor as an LV2 host shows it: the bundle's UI inside an X window of the host's,
// on a display of the test's own, with the plug-in's audio running on a thread of its own and the
// person's pointer made with the X server's test extension.

#include "LV2/Ui/UiHost.h"

#include "Host/Live/FactorySkinPlaces.h"
#include "Host/StateChunk.h"
#include "Support/EnvironmentGuard.h"
#include "Support/Eventually.h"
#include "Support/VirtualDisplay.h"
#include "Support/Watchdog.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "Support/XProbe.h"

#include <algorithm>
#include <cstring>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace {

using namespace ZentuTest;
using namespace FactorySkinPlaces;

constexpr const char* kStereoUri = "urn:ostrel:wavelorn#stereo";

// What a host gives the UI, and where its window is.
struct SHostGives
{
  bool instanceAccess = true;
  bool parent = true;
  int x = 60;
  int y = 40;
};

// One UI as the host holds it: the host's window with the parent inside, the features, what the UI
// wrote and the size it asked for.
class CHostedUi
{
public:
  CHostedUi(Display* x, const CLv2UiLibrary& library, CLv2Plugin& plugin, CLv2Features& features,
            const SHostGives& gives = SHostGives())
    : m_x(x), m_library(library), m_plugin(plugin)
  {
    top = XCreateSimpleWindow(x, DefaultRootWindow(x), gives.x, gives.y, 900, 700, 0, 0, 0x303030);
    parent = XCreateSimpleWindow(x, top, 10, 10, 880, 680, 0, 0, 0x505050);
    XMapWindow(x, parent);
    XMapWindow(x, top);
    XSync(x, False);
    m_resize.handle = this;
    m_resize.ui_resize = [](LV2UI_Feature_Handle handle, int width, int height) {
      static_cast<CHostedUi*>(handle)->asked = {width, height};
      return 0;
    };
    m_parentFeature = {LV2_UI__parent, reinterpret_cast<void*>(static_cast<std::uintptr_t>(parent))};
    m_resizeFeature = {LV2_UI__resize, &m_resize};
    m_accessFeature = {LV2_INSTANCE_ACCESS_URI, plugin.Handle()};
    m_idleFeature = {LV2_UI__idleInterface, nullptr};
    std::vector<const LV2_Feature*> all{&m_resizeFeature, &m_idleFeature};
    if (gives.parent)
      all.push_back(&m_parentFeature);
    for (const LV2_Feature* const* feature = features.Get(); *feature != nullptr; ++feature)
      all.push_back(*feature);
    if (gives.instanceAccess)
      all.push_back(&m_accessFeature);
    all.push_back(nullptr);
    const LV2UI_Descriptor* descriptor = library.Descriptor();
    handle = descriptor->instantiate(descriptor, kStereoUri, library.BundlePath().c_str(), &CHostedUi::Write, this,
                                     &widget, all.data());
  }
  ~CHostedUi()
  {
    Close();
    XDestroyWindow(m_x, top);
    XSync(m_x, False);
  }
  CHostedUi(const CHostedUi&) = delete;
  CHostedUi& operator=(const CHostedUi&) = delete;

  void Close()
  {
    if (handle != nullptr)
      m_library.Descriptor()->cleanup(handle);
    handle = nullptr;
  }
  // One idle call of the host; false once the UI says it closed.
  bool Idle() { return handle != nullptr && m_library.Idle()->idle(handle) == 0; }
  Window Widget() const { return static_cast<Window>(reinterpret_cast<std::uintptr_t>(widget)); }

  std::vector<std::pair<std::uint32_t, float>> Written()
  {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_written;
  }
  // The last value written to the port; nan when none was.
  float LastWritten(int port)
  {
    float value = std::nanf("");
    for (const auto& write : Written())
      if (static_cast<int>(write.first) == port)
        value = write.second;
    return value;
  }

  Window top = 0;
  Window parent = 0;
  LV2UI_Handle handle = nullptr;
  LV2UI_Widget widget = nullptr;
  std::pair<int, int> asked{0, 0};

private:
  // As a host does: the port takes the value, and run() the port.
  static void Write(LV2UI_Controller controller, std::uint32_t port, std::uint32_t size, std::uint32_t format,
                    const void* buffer)
  {
    auto* self = static_cast<CHostedUi*>(controller);
    if (size != sizeof(float) || format != 0)
      return;
    float value = 0.0f;
    std::memcpy(&value, buffer, sizeof value);
    {
      std::lock_guard<std::mutex> guard(self->m_lock);
      self->m_written.emplace_back(port, value);
    }
    self->m_plugin.SetPort(static_cast<int>(port), value);
  }

  Display* m_x;
  const CLv2UiLibrary& m_library;
  CLv2Plugin& m_plugin;
  LV2UI_Resize m_resize{};
  LV2_Feature m_parentFeature{};
  LV2_Feature m_resizeFeature{};
  LV2_Feature m_accessFeature{};
  LV2_Feature m_idleFeature{};
  std::mutex m_lock;
  std::vector<std::pair<std::uint32_t, float>> m_written;
};

class UiEditorTest : public ::testing::Test
{
protected:
  void SetUp() override
  {
    NamePhase("setting up the display and the plug-in");
    ASSERT_FALSE(display.GetName().empty()) << "Xvfb did not start";
    displayGuard = std::make_unique<CEnvironmentGuard>("DISPLAY", display.GetName().c_str());
    x = OpenProbe(display.GetName());
    ASSERT_NE(x, nullptr);
    plugin = std::make_unique<CLv2Plugin>(bundle, kStereoUri, features);
    ASSERT_TRUE(plugin->IsRunning()) << "the stereo plug-in did not instantiate: " << features.Log();
    ASSERT_NE(library->Descriptor(), nullptr) << "no X11 UI with a descriptor at '" << library->Path() << "' "
                                           << library->Error();
    ASSERT_NE(library->Idle(), nullptr) << "the UI offers no idle interface";
    NamePhase("the test");
  }
  void TearDown() override
  {
    NamePhase("tearing down");
    plugin.reset();
    if (x != nullptr)
      XCloseDisplay(x);
  }

  // Idles the UIs, as the host's UI thread does, until the condition holds (false after the
  // patience).
  bool IdleUntil(std::initializer_list<CHostedUi*> uis, const std::function<bool()>& condition)
  {
    const CPatience patience(kPatience);
    while (!patience.IsOver())
    {
      for (CHostedUi* ui : uis)
        ui->Idle();
      if (condition())
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  bool AwaitPainted(CHostedUi& ui)
  {
    return IdleUntil({&ui}, [&] { return IsPainted(x, ui.Widget()); });
  }
  // What the editor shows in a box round a point.
  std::vector<std::uint32_t> Area(Window window, int cx, int cy, int half = 30)
  {
    const SPicture picture = ShownPicture(x, window);
    std::vector<std::uint32_t> pixels;
    for (int py = std::max(0, cy - half); py < std::min(picture.height, cy + half); ++py)
      for (int px = std::max(0, cx - half); px < std::min(picture.width, cx + half); ++px)
        pixels.push_back(picture.At(px, py));
    return pixels;
  }
  static std::size_t Differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
  {
    std::size_t count = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
      count += a[i] != b[i] ? 1 : 0;
    return count;
  }
  // A window's parent and how many children it has; 0 and 0 when the window is gone.
  std::pair<Window, unsigned int> Tree(Window window)
  {
    Window root = 0;
    Window up = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(x, window, &root, &up, &children, &count) == 0)
      return {0, 0};
    if (children != nullptr)
      XFree(children);
    return {up, count};
  }
  Window ParentOf(Window window) { return Tree(window).first; }
  unsigned int ChildCount(Window window) { return Tree(window).second; }

  CVirtualDisplay display{"1800x1280x24"};
  std::unique_ptr<CEnvironmentGuard> displayGuard;
  Display* x = nullptr;
  CLv2Features features;
  CLv2World bundle;
  std::unique_ptr<CLv2Plugin> plugin;
  std::unique_ptr<CLv2UiLibrary> library = std::make_unique<CLv2UiLibrary>(bundle, bundle.Plugin(kStereoUri));
};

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

  // The host's change: no write comes back for it, and the button shows it.
  const std::size_t writes = ui.Written().size();
  plugin->SetPort(bypass, 0.0f);
  EXPECT_TRUE(IdleUntil({&ui}, [&] { return Area(ui.Widget(), kBypassButtonX, kMenuButtonY) == bypassOff; }));
  plugin->SetPort(bypass, 1.0f);
  EXPECT_TRUE(IdleUntil({&ui}, [&] { return Area(ui.Widget(), kBypassButtonX, kMenuButtonY) == bypassOn; }));
  EXPECT_EQ(ui.Written().size(), writes);
}

// A controller the instance's state maps moves its parameter on the audio thread: the host hears of
// it from the UI at its next idle call.
TEST_F(UiEditorTest, AControllerOnTheAudioThreadReachesTheHostAtTheNextIdleCall)
{
  // Controller 7 of channel 3 moves Delay (the fifth control) over its whole range.
  const std::string state = StateChunk(
      "<?xml version=\"1.0\" ?><Preset><version>2</version><progName>MIDI</progName>"
      "<MIDIInputDefault>0</MIDIInputDefault><MIDIInputSettings><settingCount>7</settingCount>"
      "<setting4><channel>3</channel><version>1</version><number>7</number><enabled>1</enabled>"
      "<curve>Linear</curve><min>0</min><max>300</max></setting4></MIDIInputSettings></Preset>");
  plugin.reset();
  plugin = std::make_unique<CLv2Plugin>(bundle, kStereoUri, features, state);
  ASSERT_TRUE(plugin->IsRunning()) << features.Log();
  const int delay = plugin->Port("Delay");
  CHostedUi ui(x, *library, *plugin, features);
  ASSERT_NE(ui.handle, nullptr) << features.Log();
  ASSERT_TRUE(AwaitPainted(ui));
  plugin->SendController(0xB2, 7, 127);
  EXPECT_TRUE(IdleUntil({&ui}, [&] { return ui.LastWritten(delay) == 300.0f; })) << ui.LastWritten(delay);
}

// The editor's menu is a pop-up over everything and its dialogs are transient for the host's window
// and take keys, as in the host program's window. Their loops run inside the host's idle call, so
// the person acts from a thread of their own, on a connection of their own.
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
  // One closes, the other goes on, no longer bypassed.
  first.Close();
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
