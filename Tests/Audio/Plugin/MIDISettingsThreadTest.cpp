#include "Zentu/Audio/Plugin/MIDIController.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace Zentu::Audio::Plugin;

// The editor rewrites whole settings while the audio thread maps controller input: every set of
// values the audio thread reads is one that was written (run under ThreadSanitizer too).
TEST(MIDISettingsThreads, TheAudioThreadReadsWholeSettingsWhileTheyAreRewritten)
{
  CMIDIController controller(2, 1);
  std::atomic<bool> done{false};
  std::thread editor([&] {
    CMIDICCSetting source;
    for (int k = 0; k < 20000; ++k)
    {
      source.SetChannel(1 + k % 16);
      source.SetNumber(2 * (1 + k % 16));
      source.SetMin(static_cast<float>(k % 16));
      source.Enable(k % 2 == 0);
      controller.GetInputCCSettingsList().GetElements()[1] = source;
      controller.GetAutomationSettings().Get(0)->Enable(k % 3 == 0);
      controller.GetLastMessageHolder().SetValue(k % 128);
    }
    done.store(true);
  });
  const CMIDICCSetting& setting = controller.GetInputCCSettingsList().GetElements()[1];
  int reads = 0;
  while (!done.load() || reads == 0)
  {
    const CMIDICCSetting::CValues values = setting.GetValues();
    if (values.channel != 0)
    {
      ASSERT_EQ(values.number, 2 * values.channel);
      ASSERT_EQ(values.min, static_cast<float>(values.channel - 1));
    }
    volatile bool automation = controller.GetAutomationSettings().Get(0)->IsEnabled();
    volatile int last = controller.GetLastMessage().GetValue();
    (void)automation;
    (void)last;
    ++reads;
  }
  editor.join();
}

} // namespace
