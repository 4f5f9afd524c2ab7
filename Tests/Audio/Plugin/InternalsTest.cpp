/*
 * Checks how an instance's internals react to sample rate changes and to the settings shared by
 * all instances. The fixture gives each test its own folder object, and the instances of a test
 * are built on that folder's Config(), so a write to its default settings can reach several
 * instances at once. The settings tests change the shared object first and then read the effect
 * through the instance's filter, data sync or MIDI controller.
 */
#include "InstanceTestSupport.h"

#include <gtest/gtest.h>

namespace {

using namespace PluginTest;

class Internals : public testing::Test
{
protected:
  CInstanceFolder m_folder;
};

TEST_F(Internals, TheBypassFadeKeepsItsDirectionAcrossRateChanges)
{
  CTestInstance instance(m_folder.Config());
  auto& bypass = instance.Internals().GetBypassManager();
  bool reset = true;
  instance.Internals().SetSampleRate(44100.0, reset);
  EXPECT_FLOAT_EQ(bypass.GetGain(), 1.0f);
  EXPECT_FLOAT_EQ(bypass.GetStep(), static_cast<float>(1.0 / (44100.0 * static_cast<double>(0.01f))));

  // The fade lasts 0.01 s: 441 samples at 44100 Hz give a step of 1/441, 480 samples at 48000 Hz
  // give 1/480. With bypass on, the recalculated step must be negative and the gain must land on
  // 0, not return to 1.
  bypass.SetBypass(true);
  reset = false;
  instance.Internals().SetSampleRate(48000.0, reset);
  EXPECT_FLOAT_EQ(bypass.GetGain(), 0.0f);
  EXPECT_FLOAT_EQ(bypass.GetStep(), -static_cast<float>(1.0 / (48000.0 * static_cast<double>(0.01f))));
}

TEST_F(Internals, OutputPacingFollowsTheGlobalRefreshRate)
{
  auto& settings = m_folder.Config().GetDefaultSettings();
  CTestInstance instance(m_folder.Config());
  auto& internals = instance.Internals();
  bool reset = true;
  internals.SetSampleRate(44100.0, reset);
  // The product's filter paces itself: the global rate reaches its data sync only.
  auto& filterSync = *internals.GetFilter().GetOutputDataSync();
  EXPECT_EQ(&internals.GetOutputDataSync(), &filterSync);
  settings.SetOutputRefreshRate(25.0);
  EXPECT_EQ(filterSync.GetRefreshRate(), 25.0);
  EXPECT_EQ(internals.GetOwnOutputDataSync().GetRefreshRate(), 50.0);

  // A rate of 0 makes data due after every block.
  settings.SetOutputRefreshRate(0.0);
  CAudioDriver driver(internals);
  EXPECT_EQ(driver.Run(5, 64), 5);
}

TEST_F(Internals, GlobalSettingsReachInstancesThatFollowThem)
{
  auto& settings = m_folder.Config().GetDefaultSettings();
  CTestInstance following(m_folder.Config());
  CTestInstance own(m_folder.Config());
  // Opting out has to come before the global change; the old number is read rather than assumed,
  // so the last check does not depend on the default.
  own.Internals().GetMIDIInputUseGlobal().SetValue(false);
  const int before = own.Internals().GetMIDIController().GetInputCCSettings().Get(3)->GetNumber();

  Zentu::Audio::Plugin::CMIDICCSettings global(7);
  global.GetElements()[3].SetNumber(21);
  settings.SetInputCCSettings(global);
  EXPECT_EQ(following.Internals().GetMIDIController().GetInputCCSettings().Get(3)->GetNumber(), 21);
  EXPECT_EQ(own.Internals().GetMIDIController().GetInputCCSettings().Get(3)->GetNumber(), before);
}

TEST_F(Internals, OnlyTheFirstInstanceLoadsTheGlobalSettingsFile)
{
  CTestInstance first(m_folder.Config(), nullptr);
  auto& settings = m_folder.Config().GetDefaultSettings();
  settings.SetOutputRefreshRate(30.0);
  // The constructor's 60.0 becomes the default rate, while the current rate of 30.0 set just above
  // must survive.
  Zentu::Audio::Plugin::CAudioPluginInternalsBase second(m_folder.Config(), Zentu::Audio::Plugin::CreatePluginFilter(),
                                                         nullptr, nullptr, 60.0);
  EXPECT_EQ(settings.GetOutputRefreshRate(), 30.0); // not reloaded
  EXPECT_EQ(settings.GetDefaultOutputRefreshRate(), 60.0);
}

} // namespace
