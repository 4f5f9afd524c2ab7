// The LV2 plug-in's editor after the music stops: with a delay, the picture must come back to the
// one of silence, not keep the last of the signal; under Bypass it is the one of silence whatever
// Sync did.

#include "LV2/Ui/HostedUi.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using namespace ZentuTest;

class UiSilenceTest : public UiEditorTest, public ::testing::WithParamInterface<float>
{
protected:
  std::vector<std::uint32_t> Pixels(CHostedUi& ui) const { return ShownPicture(x, ui.Widget()).pixels; }
  // Idles the editor while the plug-in runs so many more blocks.
  bool IdleFor(CHostedUi& ui, double seconds)
  {
    const long long until = plugin->Blocks() + static_cast<long long>(seconds * CLv2Plugin::kRate / CLv2Plugin::kBlock);
    return IdleUntil({&ui}, [&] { return plugin->Blocks() >= until; });
  }
};

// Silence from the start gives the picture of silence; a tone, then silence, must end on it too.
TEST_P(UiSilenceTest, AfterTheToneStopsThePictureIsThatOfSilence)
{
  plugin->SetPort(plugin->Port("Delay"), 300.0f);
  plugin->SetPort(plugin->Port("View Mode"), GetParam());
  CHostedUi ui(x, *library, *plugin, features);
  ASSERT_NE(ui.handle, nullptr) << features.Log();
  // The editor's first picture: a window not yet drawn reads as black, which no later picture is.
  // On a loaded machine it comes after more than the second the audio takes below.
  ASSERT_TRUE(AwaitPainted(ui));
  // Past the second shown and the delay, and a few display periods more.
  ASSERT_TRUE(IdleFor(ui, 1.6));
  const std::vector<std::uint32_t> silent = Pixels(ui);
  ASSERT_FALSE(silent.empty());
  plugin->SetTone(true);
  ASSERT_TRUE(IdleUntil({&ui}, [&] { return Differing(Pixels(ui), silent) > 2000; }));
  ASSERT_TRUE(IdleFor(ui, 0.5));
  plugin->SetTone(false);
  EXPECT_TRUE(IdleUntil({&ui}, [&] { return Differing(Pixels(ui), silent) == 0; }))
      << Differing(Pixels(ui), silent) << " pixels still differ from the silent picture"
      << (IsPainted(x, ui.Widget()) ? "" : " (the editor shows no picture now)");
}

// Bypass on while a tone plays gives the display silence. Sync turned off and on again meanwhile,
// 0.6 s apart, empties the capture: an editor opened afterwards shows the picture of silence all
// the same, the histograms' bars at 0 included, as one opened on silence with Bypass on.
TEST_F(UiEditorTest, AnEditorOpenedAfterBypassAndSyncShowsSilence)
{
  const auto play = [this](double seconds) {
    AwaitBlocks(static_cast<long long>(seconds * CLv2Plugin::kRate / CLv2Plugin::kBlock));
  };
  const int bypass = plugin->Port("Bypass");
  const int sync = plugin->Port("Sync");
  plugin->SetPort(sync, 1.0f);
  plugin->SetPort(bypass, 1.0f);
  std::vector<std::uint32_t> silent;
  {
    CHostedUi ui(x, *library, *plugin, features);
    ASSERT_NE(ui.handle, nullptr) << features.Log();
    ASSERT_TRUE(AwaitPainted(ui));
    const long long until = plugin->Blocks() + static_cast<long long>(1.6 * CLv2Plugin::kRate / CLv2Plugin::kBlock);
    ASSERT_TRUE(IdleUntil({&ui}, [&] { return plugin->Blocks() >= until; }));
    silent = ShownPicture(x, ui.Widget()).pixels;
    ASSERT_FALSE(silent.empty());
  }
  plugin->SetPort(bypass, 0.0f);
  plugin->SetTone(true);
  ASSERT_NO_FATAL_FAILURE(play(1.0));
  plugin->SetPort(bypass, 1.0f);
  ASSERT_NO_FATAL_FAILURE(play(0.6));
  plugin->SetPort(sync, 0.0f);
  ASSERT_NO_FATAL_FAILURE(play(0.6));
  plugin->SetPort(sync, 1.0f);
  ASSERT_NO_FATAL_FAILURE(play(0.6));
  CHostedUi ui(x, *library, *plugin, features);
  ASSERT_NE(ui.handle, nullptr) << features.Log();
  ASSERT_TRUE(AwaitPainted(ui));
  const auto differing = [&] { return Differing(ShownPicture(x, ui.Widget()).pixels, silent); };
  EXPECT_TRUE(IdleUntil({&ui}, [&] { return differing() == 0; }))
      << differing() << " pixels differ from the picture of silence";
}

INSTANTIATE_TEST_SUITE_P(ViewModes, UiSilenceTest, ::testing::Values(0.0f, 2.0f),
                         [](const ::testing::TestParamInfo<float>& info) {
                           return info.param == 0.0f ? std::string("Flow") : std::string("Trigger");
                         });

} // namespace
