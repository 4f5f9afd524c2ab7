// The LV2 plug-in's editor after the music stops: with a delay, the picture must come back to the
// one of silence, not keep the last of the signal.

#include "LV2/Ui/UiHost.h"

#include "Support/EnvironmentGuard.h"
#include "Support/Eventually.h"
#include "Support/VirtualDisplay.h"
#include "Support/Watchdog.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include "Support/XProbe.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace ZentuTest;

constexpr const char* kStereoUri = "urn:ostrel:wavelorn#stereo";

// The editor made as a host makes it: inside a window of the host's, with the instance and the
// idle interface given, its writes going to the plug-in's ports.
class CSilenceUi
{
public:
  CSilenceUi(Display* x, const CLv2UiLibrary& library, CLv2Plugin& plugin, CLv2Features& features)
    : m_x(x), m_library(library), m_plugin(plugin)
  {
    m_parent = XCreateSimpleWindow(x, DefaultRootWindow(x), 20, 20, 880, 680, 0, 0, 0x505050);
    XMapWindow(x, m_parent);
    XSync(x, False);
    m_features = {{LV2_UI__parent, reinterpret_cast<void*>(static_cast<std::uintptr_t>(m_parent))},
                  {LV2_INSTANCE_ACCESS_URI, plugin.Handle()},
                  {LV2_UI__idleInterface, nullptr}};
    std::vector<const LV2_Feature*> all;
    for (const LV2_Feature& feature : m_features)
      all.push_back(&feature);
    for (const LV2_Feature* const* feature = features.Get(); *feature != nullptr; ++feature)
      all.push_back(*feature);
    all.push_back(nullptr);
    const LV2UI_Descriptor* descriptor = library.Descriptor();
    m_handle = descriptor->instantiate(descriptor, kStereoUri, library.BundlePath().c_str(), &CSilenceUi::Write,
                                       this, &m_widget, all.data());
  }
  ~CSilenceUi()
  {
    if (m_handle != nullptr)
      m_library.Descriptor()->cleanup(m_handle);
    XDestroyWindow(m_x, m_parent);
    XSync(m_x, False);
  }
  CSilenceUi(const CSilenceUi&) = delete;
  CSilenceUi& operator=(const CSilenceUi&) = delete;

  bool IsMade() const { return m_handle != nullptr; }
  void Idle() { m_library.Idle()->idle(m_handle); }
  std::vector<std::uint32_t> Pixels() const
  {
    return ShownPicture(m_x, static_cast<Window>(reinterpret_cast<std::uintptr_t>(m_widget))).pixels;
  }

private:
  static void Write(LV2UI_Controller controller, std::uint32_t port, std::uint32_t size, std::uint32_t format,
                    const void* buffer)
  {
    if (size == sizeof(float) && format == 0)
      static_cast<CSilenceUi*>(controller)->m_plugin.SetPort(static_cast<int>(port),
                                                             *static_cast<const float*>(buffer));
  }

  Display* m_x;
  const CLv2UiLibrary& m_library;
  CLv2Plugin& m_plugin;
  Window m_parent = 0;
  std::vector<LV2_Feature> m_features;
  LV2UI_Handle m_handle = nullptr;
  LV2UI_Widget m_widget = nullptr;
};

std::size_t Differing(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
{
  std::size_t count = a.size() > b.size() ? a.size() - b.size() : b.size() - a.size();
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    count += a[i] != b[i] ? 1 : 0;
  return count;
}

class UiSilenceTest : public ::testing::TestWithParam<float>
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
    ASSERT_TRUE(plugin->IsRunning()) << features.Log();
    ASSERT_NE(library->Descriptor(), nullptr) << library->Error();
    ASSERT_NE(library->Idle(), nullptr);
    NamePhase("the test");
  }
  void TearDown() override
  {
    NamePhase("tearing down");
    plugin.reset();
    if (x != nullptr)
      XCloseDisplay(x);
  }

  // Idles the editor, as the host's UI thread does, until the condition holds.
  bool IdleUntil(CSilenceUi& ui, const std::function<bool()>& condition)
  {
    const CPatience patience(kPatience);
    while (!patience.IsOver())
    {
      ui.Idle();
      if (condition())
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }
  // Idles the editor while the plug-in runs so many more blocks.
  bool IdleFor(CSilenceUi& ui, double seconds)
  {
    const long long until = plugin->Blocks() + static_cast<long long>(seconds * CLv2Plugin::kRate / CLv2Plugin::kBlock);
    return IdleUntil(ui, [&] { return plugin->Blocks() >= until; });
  }

  CVirtualDisplay display{"1280x1024x24"};
  std::unique_ptr<CEnvironmentGuard> displayGuard;
  Display* x = nullptr;
  CLv2Features features;
  CLv2World bundle;
  std::unique_ptr<CLv2Plugin> plugin;
  std::unique_ptr<CLv2UiLibrary> library = std::make_unique<CLv2UiLibrary>(bundle, bundle.Plugin(kStereoUri));
};

// Silence from the start gives the picture of silence; a tone, then silence, must end on it too.
TEST_P(UiSilenceTest, AfterTheToneStopsThePictureIsThatOfSilence)
{
  plugin->SetPort(plugin->Port("Delay"), 300.0f);
  plugin->SetPort(plugin->Port("View Mode"), GetParam());
  CSilenceUi ui(x, *library, *plugin, features);
  ASSERT_TRUE(ui.IsMade()) << features.Log();
  // Past the second shown and the delay, and a few display periods more.
  ASSERT_TRUE(IdleFor(ui, 1.6));
  const std::vector<std::uint32_t> silent = ui.Pixels();
  ASSERT_FALSE(silent.empty());
  plugin->SetTone(true);
  ASSERT_TRUE(IdleUntil(ui, [&] { return Differing(ui.Pixels(), silent) > 2000; }));
  ASSERT_TRUE(IdleFor(ui, 0.5));
  plugin->SetTone(false);
  EXPECT_TRUE(IdleUntil(ui, [&] { return Differing(ui.Pixels(), silent) == 0; }))
      << Differing(ui.Pixels(), silent) << " pixels still differ from the silent picture";
}

INSTANTIATE_TEST_SUITE_P(ViewModes, UiSilenceTest, ::testing::Values(0.0f, 2.0f),
                         [](const ::testing::TestParamInfo<float>& info) {
                           return info.param == 0.0f ? std::string("Flow") : std::string("Trigger");
                         });

} // namespace
