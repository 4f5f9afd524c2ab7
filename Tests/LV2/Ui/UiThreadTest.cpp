// The editor's writes to the host's ports happen on the host's UI thread, never on the audio
// thread where controller messages move the plug-in's parameters (LV2 hosts do not take a write
// there).

#include "LV2/Ui/UiHost.h"

#include "Host/StateChunk.h"
#include "Support/EnvironmentGuard.h"
#include "Support/Eventually.h"
#include "Support/VirtualDisplay.h"
#include "Support/Watchdog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace ZentuTest;

constexpr const char* kStereoUri = "urn:ostrel:wavelorn#stereo";

// Each write the UI makes: the port, the value and the thread it came on.
struct SWrite
{
  std::uint32_t port;
  float value;
  std::thread::id thread;
};

class CWriteLog
{
public:
  static void Write(LV2UI_Controller controller, std::uint32_t port, std::uint32_t size, std::uint32_t,
                    const void* buffer)
  {
    auto* log = static_cast<CWriteLog*>(controller);
    float value = 0.0f;
    if (size == sizeof value)
      std::memcpy(&value, buffer, sizeof value);
    const std::lock_guard<std::mutex> guard(log->m_lock);
    log->m_writes.push_back({port, value, std::this_thread::get_id()});
  }
  std::vector<SWrite> Writes()
  {
    const std::lock_guard<std::mutex> guard(m_lock);
    return m_writes;
  }

private:
  std::mutex m_lock;
  std::vector<SWrite> m_writes;
};

// Controllers the restored state maps, sent on the audio thread while the host's thread idles the
// UI: every value comes to the host, each write on the thread that idles.
TEST(UiThreadTest, EveryWriteOfTheEditorIsOnTheUiThread)
{
  NamePhase("setting up the display and the plug-in");
  CVirtualDisplay display("1280x1024x24");
  ASSERT_FALSE(display.GetName().empty()) << "Xvfb did not start";
  const CEnvironmentGuard displayGuard("DISPLAY", display.GetName().c_str());
  CLv2Features features;
  CLv2World bundle;
  // Controller 7 of channel 3 moves Delay over its whole range (0 to 300 ms).
  const std::string state = StateChunk(
      "<?xml version=\"1.0\" ?><Preset><version>2</version><progName>MIDI</progName>"
      "<MIDIInputDefault>0</MIDIInputDefault><MIDIInputSettings><settingCount>7</settingCount>"
      "<setting4><channel>3</channel><version>1</version><number>7</number><enabled>1</enabled>"
      "<curve>Linear</curve><min>0</min><max>300</max></setting4></MIDIInputSettings></Preset>");
  CLv2Plugin plugin(bundle, kStereoUri, features, state);
  ASSERT_TRUE(plugin.IsRunning()) << features.Log();
  const CLv2UiLibrary library(bundle, bundle.Plugin(kStereoUri));
  ASSERT_NE(library.Descriptor(), nullptr) << library.Error();
  ASSERT_NE(library.Idle(), nullptr);
  const int delay = plugin.Port("Delay");
  ASSERT_GE(delay, 0);

  NamePhase("the test");
  CWriteLog log;
  LV2_Feature access{LV2_INSTANCE_ACCESS_URI, plugin.Handle()};
  LV2_Feature idle{LV2_UI__idleInterface, nullptr};
  std::vector<const LV2_Feature*> all{&access, &idle};
  for (const LV2_Feature* const* feature = features.Get(); *feature != nullptr; ++feature)
    all.push_back(*feature);
  all.push_back(nullptr);
  LV2UI_Widget widget = nullptr;
  const LV2UI_Descriptor* descriptor = library.Descriptor();
  LV2UI_Handle ui = descriptor->instantiate(descriptor, kStereoUri, library.BundlePath().c_str(), &CWriteLog::Write,
                                            &log, &widget, all.data());
  ASSERT_NE(ui, nullptr) << features.Log();

  // Each value waits for two of the audio thread's blocks, so that none replaces the one before.
  const auto idleUntil = [&](const std::function<bool()>& condition) {
    const CPatience patience(kPatience);
    while (!patience.IsOver())
    {
      library.Idle()->idle(ui);
      if (condition())
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  };
  for (const std::uint8_t value : {0, 32, 64, 96, 127})
  {
    const long long blocks = plugin.Blocks();
    plugin.SendController(0xB2, 7, value);
    EXPECT_TRUE(idleUntil([&] { return plugin.Blocks() >= blocks + 2; }));
  }
  EXPECT_TRUE(idleUntil([&] {
    const std::vector<SWrite> writes = log.Writes();
    return !writes.empty() && writes.back().port == static_cast<std::uint32_t>(delay) &&
           writes.back().value == 300.0f;
  }));
  descriptor->cleanup(ui);

  const std::vector<SWrite> writes = log.Writes();
  EXPECT_GE(writes.size(), 2u);
  for (const SWrite& write : writes)
  {
    EXPECT_EQ(write.thread, std::this_thread::get_id()) << "port " << write.port << " value " << write.value;
    EXPECT_EQ(write.port, static_cast<std::uint32_t>(delay));
  }
}

} // namespace
