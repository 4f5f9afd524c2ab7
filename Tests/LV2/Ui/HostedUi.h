#pragma once

// The host of the editor's tests: the host's X window with the editor's parent inside, the
// features it gives, and a fixture with a display, an instance whose audio runs and the UI's
// shared object.

#include "Host/Live/FactorySkinPlaces.h"
#include "Host/StateChunk.h"
#include "LV2/Ui/UiHost.h"

#include "Support/EnvironmentGuard.h"
#include "Support/Eventually.h"
#include "Support/VirtualDisplay.h"
#include "Support/Watchdog.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "Support/XProbe.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace ZentuTest {

constexpr const char* kStereoUri = "urn:ostrel:wavelorn#stereo";

// What a host gives the UI, and where its window is.
struct SHostGives
{
  bool instanceAccess = true;
  bool parent = true;
  bool touch = false;
  // Answers each write at its next idle call with the value the port then holds, as Ardour does.
  bool answers = false;
  // Shows the UI each control port's value once it is made, as Ardour and jalv do.
  bool showsPorts = true;
  // What the host does with the UI's writes to the ports it does not keep (CHostedUi::KeepOwnValueOf).
  enum class EWrites
  {
    kTakes,                // at once, as jalv does
    kTakesLater,           // each kLater after it came
    kTakesThenSetsOwnBack, // at once, and kLater after it its own value comes back (its automation plays on)
    kTakesAtLetGo          // at once, but a touched port keeps its value until the let-go, which
                           // brings the last write (as Qtractor does)
  };
  EWrites writes = EWrites::kTakes;
  // Its windows have a colormap of their own, as a toolkit's have, and the one the editor is in lies
  // over the host's main window (CHostedUi::beneath).
  bool ownColormap = false;
  int x = 60;
  int y = 40;
};

// The value a saved state holds for the control of that port (not Bypass's, port 0, which the
// state holds on its own), as its text.
inline std::string StateValueOf(const std::string& state, int port)
{
  const std::string open = "<param" + std::to_string(port - 1) + ">";
  const std::size_t from = state.find(open, state.find("<inputParams>"));
  const std::size_t to = state.find('<', from + open.size());
  return from != std::string::npos && to != std::string::npos ? state.substr(from + open.size(), to - from - open.size())
                                                              : "";
}

// What the UI told the host, in its order: a value written to a port, or a control taken hold of
// (touch, grabbed) or let go; when, and after how many of the plug-in's audio blocks.
struct SHostCall
{
  enum class EKind
  {
    kWrite,
    kTouch
  };
  EKind kind;
  std::uint32_t port;
  float value; // kTouch: 1 grabbed, 0 let go
  std::chrono::steady_clock::time_point at{};
  long long blocks = 0;
};

// One UI as the host holds it: the host's window with the parent inside, the features, what the UI
// wrote and the size it asked for.
class CHostedUi
{
public:
  CHostedUi(Display* x, const CLv2UiLibrary& library, CLv2Plugin& plugin, CLv2Features& features,
            const SHostGives& gives = SHostGives())
    : m_x(x), m_library(library), m_plugin(plugin), m_answers(gives.answers), m_writes(gives.writes)
  {
    if (gives.ownColormap)
    {
      m_colormap = XCreateColormap(x, DefaultRootWindow(x), DefaultVisual(x, DefaultScreen(x)), AllocNone);
      beneath = XCreateSimpleWindow(x, DefaultRootWindow(x), gives.x - 40, gives.y - 30, 1000, 800, 0, 0, 0x202020);
      XSetWindowColormap(x, beneath, m_colormap);
      XMapWindow(x, beneath);
    }
    top = XCreateSimpleWindow(x, DefaultRootWindow(x), gives.x, gives.y, 900, 700, 0, 0, 0x303030);
    parent = XCreateSimpleWindow(x, top, 10, 10, 880, 680, 0, 0, 0x505050);
    if (m_colormap != 0)
      for (const Window own : {top, parent})
        XSetWindowColormap(x, own, m_colormap);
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
    m_touch.handle = this;
    m_touch.touch = [](LV2UI_Feature_Handle handle, std::uint32_t port, bool grabbed) {
      auto* self = static_cast<CHostedUi*>(handle);
      std::lock_guard<std::mutex> guard(self->m_lock);
      self->m_calls.push_back({SHostCall::EKind::kTouch, port, grabbed ? 1.0f : 0.0f, std::chrono::steady_clock::now(),
                               self->m_plugin.Blocks()});
      self->Touched(port, grabbed);
    };
    m_touchFeature = {LV2_UI__touch, &m_touch};
    m_accessFeature = {LV2_INSTANCE_ACCESS_URI, plugin.Handle()};
    m_idleFeature = {LV2_UI__idleInterface, nullptr};
    std::vector<const LV2_Feature*> all{&m_resizeFeature, &m_idleFeature};
    if (gives.parent)
      all.push_back(&m_parentFeature);
    if (gives.touch)
      all.push_back(&m_touchFeature);
    for (const LV2_Feature* const* feature = features.Get(); *feature != nullptr; ++feature)
      all.push_back(*feature);
    if (gives.instanceAccess)
      all.push_back(&m_accessFeature);
    all.push_back(nullptr);
    const LV2UI_Descriptor* descriptor = library.Descriptor();
    handle = descriptor->instantiate(descriptor, kStereoUri, library.BundlePath().c_str(), &CHostedUi::Write, this,
                                     &widget, all.data());
    for (const int port : plugin.ControlInputs())
      if (handle != nullptr && gives.showsPorts)
      {
        const float value = plugin.PortValue(port);
        descriptor->port_event(handle, static_cast<std::uint32_t>(port), sizeof value, 0, &value);
      }
  }
  ~CHostedUi()
  {
    Close();
    XDestroyWindow(m_x, top);
    if (beneath != 0)
      XDestroyWindow(m_x, beneath);
    if (m_colormap != 0)
      XFreeColormap(m_x, m_colormap);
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
  // How long a host that takes writes later holds each, or one that sets its own values back waits.
  static constexpr std::chrono::milliseconds kLater{600};

  // One idle call of the host; false once the UI says it closed.
  bool Idle()
  {
    if (handle == nullptr)
      return false;
    TakeLateWrites();
    Answer();
    return m_library.Idle()->idle(handle) == 0;
  }
  // The host keeps its own value of the port: the UI's writes to it are refused, as a host whose
  // automation plays the control refuses them.
  void KeepOwnValueOf(int port)
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_kept.push_back(static_cast<std::uint32_t>(port));
  }
  Window Widget() const { return static_cast<Window>(reinterpret_cast<std::uintptr_t>(widget)); }
  // Whether the host still holds writes it takes later, or its own values to set back.
  bool HoldsLateWrites()
  {
    std::lock_guard<std::mutex> guard(m_lock);
    return !m_late.empty();
  }
  // When the UI last wrote to a port; the clock's start when it never did.
  std::chrono::steady_clock::time_point LastWriteAt()
  {
    std::chrono::steady_clock::time_point at{};
    for (const SHostCall& call : Calls())
      if (call.kind == SHostCall::EKind::kWrite)
        at = call.at;
    return at;
  }

  std::vector<std::pair<std::uint32_t, float>> Written()
  {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_written;
  }
  // The writes and touches, in the order the UI made them.
  std::vector<SHostCall> Calls()
  {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_calls;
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
  Window beneath = 0; // the host's main window, with a colormap of its own, when it has one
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
    bool kept = false;
    {
      std::lock_guard<std::mutex> guard(self->m_lock);
      self->m_written.emplace_back(port, value);
      self->m_calls.push_back(
          {SHostCall::EKind::kWrite, port, value, std::chrono::steady_clock::now(), self->m_plugin.Blocks()});
      kept = std::find(self->m_kept.begin(), self->m_kept.end(), port) != self->m_kept.end();
      if (self->m_answers && std::find(self->m_toAnswer.begin(), self->m_toAnswer.end(), port) == self->m_toAnswer.end())
        self->m_toAnswer.push_back(port);
    }
    if (kept)
      return;
    const auto later = std::chrono::steady_clock::now() + kLater;
    std::lock_guard<std::mutex> guard(self->m_lock);
    if (self->m_writes == SHostGives::EWrites::kTakesLater)
    {
      self->m_late.push_back({port, value, later});
      return;
    }
    if (self->m_writes == SHostGives::EWrites::kTakesThenSetsOwnBack)
      self->m_late.push_back({port, self->m_plugin.PortValue(static_cast<int>(port)), later});
    if (self->m_writes == SHostGives::EWrites::kTakesAtLetGo)
    {
      const auto touched = std::find_if(self->m_touched.begin(), self->m_touched.end(),
                                        [port](const STouched& held) { return held.port == port; });
      if (touched != self->m_touched.end())
      {
        touched->last = value;
        touched->written = true;
        return;
      }
    }
    self->m_plugin.SetPort(static_cast<int>(port), value);
  }

  // A grab or a let-go the UI told, under m_lock: a host that holds a touched port sets it at the
  // let-go.
  void Touched(std::uint32_t port, bool grabbed)
  {
    if (m_writes != SHostGives::EWrites::kTakesAtLetGo)
      return;
    const auto touched =
        std::find_if(m_touched.begin(), m_touched.end(), [port](const STouched& held) { return held.port == port; });
    if (grabbed)
    {
      if (touched == m_touched.end())
        m_touched.push_back({port, 0.0f, false});
      return;
    }
    if (touched == m_touched.end())
      return;
    if (touched->written)
      m_plugin.SetPort(static_cast<int>(port), touched->last);
    m_touched.erase(touched);
  }

  void TakeLateWrites()
  {
    std::lock_guard<std::mutex> guard(m_lock);
    const auto now = std::chrono::steady_clock::now();
    while (!m_late.empty() && m_late.front().due <= now)
    {
      m_plugin.SetPort(static_cast<int>(m_late.front().port), m_late.front().value);
      m_late.erase(m_late.begin());
    }
  }

  // The ports written since the last idle call, each with the value it holds now.
  void Answer()
  {
    std::vector<std::uint32_t> ports;
    {
      std::lock_guard<std::mutex> guard(m_lock);
      ports.swap(m_toAnswer);
    }
    for (const std::uint32_t port : ports)
    {
      const float value = m_plugin.PortValue(static_cast<int>(port));
      m_library.Descriptor()->port_event(handle, port, sizeof value, 0, &value);
    }
  }

  Display* m_x;
  Colormap m_colormap = 0;
  const CLv2UiLibrary& m_library;
  CLv2Plugin& m_plugin;
  LV2UI_Resize m_resize{};
  LV2UI_Touch m_touch{};
  LV2_Feature m_touchFeature{};
  LV2_Feature m_parentFeature{};
  LV2_Feature m_resizeFeature{};
  LV2_Feature m_accessFeature{};
  LV2_Feature m_idleFeature{};
  std::mutex m_lock;
  std::vector<std::pair<std::uint32_t, float>> m_written;
  std::vector<SHostCall> m_calls;
  bool m_answers;
  SHostGives::EWrites m_writes;
  struct SLateWrite
  {
    std::uint32_t port;
    float value;
    std::chrono::steady_clock::time_point due;
  };
  std::vector<SLateWrite> m_late;
  struct STouched
  {
    std::uint32_t port;
    float last;   // the last write while touched
    bool written; // any came
  };
  std::vector<STouched> m_touched;
  std::vector<std::uint32_t> m_kept;
  std::vector<std::uint32_t> m_toAnswer;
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

  // The plug-in again, with a state in which controller 7 of channel 3 moves Delay (the fifth
  // control) over its whole range, on the audio thread.
  void RestartWithDelayOnAController()
  {
    const std::string state = MidiMappedStateChunk(kDelayOnController7);
    plugin.reset();
    plugin = std::make_unique<CLv2Plugin>(bundle, kStereoUri, features, state);
    ASSERT_TRUE(plugin->IsRunning()) << features.Log();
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
  // The audio thread has run that many more blocks: a port is read once a block, so a value the
  // host sets back before a block read the one before never moved for the plug-in.
  void AwaitBlocks(long long count) { AwaitBlocksOf(*plugin, count); }
  static void AwaitBlocksOf(const CLv2Plugin& of, long long count)
  {
    const long long from = of.Blocks();
    ASSERT_TRUE(Eventually([&] { return of.Blocks() >= from + count; }));
  }
  bool AwaitPainted(CHostedUi& ui)
  {
    return IdleUntil({&ui}, [&] { return IsPainted(x, ui.Widget()); });
  }
  // Chooses the editor's own preset Menu -> Factory Presets -> Flow (each of its values 0), with
  // the keyboard.
  void ChooseFlowPreset(CHostedUi& ui)
  {
    const std::size_t windows = TopWindows(x).size();
    ASSERT_NE(RightClickForPopUp(ui.Widget(), FactorySkinPlaces::kMenuX, FactorySkinPlaces::kMenuY, windows), 0u)
        << "no menu";
    TypeKey(x, XK_f);
    TypeKey(x, XK_Return);
    ASSERT_TRUE(Eventually([&] {
      return TopWindows(x).size() > windows + 1 && IsPainted(x, TopWindows(x).back().window);
    })) << "no Factory Presets";
    TypeKey(x, XK_Return);
  }
  // A right click at that point of the editor, and the pop-up it opened once painted (0: none came
  // beside the windows there before).
  Window RightClickForPopUp(Window editor, int px, int py, std::size_t windowsBefore)
  {
    PointAt(x, editor, px, py);
    ClickButton(x, 3);
    Window popUp = 0;
    return Eventually([&] {
             return TopWindows(x).size() > windowsBefore && IsPainted(x, popUp = TopWindows(x).back().window);
           })
               ? popUp
               : 0;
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

} // namespace ZentuTest
