/*
 * A test fixture that loads the plug-in module afresh for each test and drives one instance of it.
 * A test calls Insert first, since Control, Set and Render all go through the instance it creates.
 * Values reach the instance as text through Set, and audio passes through Render block by block.
 */
#pragma once

// The built plug-in module loaded as the host loads it, with one instance per test.

#include "HostInstance.h"
#include "PluginModule.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

namespace ZentuTest {

inline std::string ModulePath()
{
  return WAVELORN_TEST_MODULE;
}

class HostFixture : public ::testing::Test
{
protected:
  void SetUp() override { ASSERT_TRUE(module.Load(ModulePath())) << module.GetError(); }
  // Releases the instance while the module is still loaded, since its code may live there.
  void TearDown() override { instance.reset(); }

  // An instance of the type with these channels, at the rate.
  void Insert(int channels, int rate = 44100)
  {
    const int type = module.FindType(channels, channels);
    // A failed assertion leaves only Insert, not the test that called it.
    ASSERT_GE(type, 0);
    instance = std::make_unique<WavelornHost::CHostInstance>();
    std::string error;
    ASSERT_TRUE(instance->Create(*module.GetType(type), rate, error)) << error;
  }

  std::int32_t Control(const char* name)
  {
    const std::int32_t index = instance->FindControl(name);
    // Index 0 counts as not found; the check records a failure, yet the 0 is still returned.
    EXPECT_NE(index, 0) << name;
    return index;
  }

  void Set(const char* name, const char* value)
  {
    std::int32_t control = 0;
    ASSERT_TRUE(instance->ParseValue(Control(name), value, control)) << name << "=" << value;
    instance->SetControl(Control(name), control);
  }

  // Renders planar signal (one vector per host channel) in blocks; returns the outputs.
  std::vector<std::vector<float>> Render(const std::vector<std::vector<float>>& signal, int block)
  {
    const std::size_t frames = signal.empty() ? 0 : signal[0].size();
    std::vector<std::vector<float>> out(signal.size(), std::vector<float>(frames, 0.0f));
    // The last block may be shorter: 1000 frames in blocks of 300 give 300, 300, 300 and 100. The
    // block must be positive, or start never advances.
    for (std::size_t start = 0; start < frames; start += static_cast<std::size_t>(block))
    {
      const int count = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(block), frames - start));
      std::vector<float*> in;
      std::vector<float*> outs;
      // The instance gets writable copies, so the caller's signal stays unchanged.
      std::vector<std::vector<float>> copy(signal.size());
      for (std::size_t c = 0; c < signal.size(); ++c)
      {
        copy[c].assign(signal[c].begin() + static_cast<long>(start),
                       signal[c].begin() + static_cast<long>(start) + count);
        in.push_back(copy[c].data());
        outs.push_back(out[c].data() + start);
      }
      instance->Render(in.data(), outs.data(), count);
    }
    return out;
  }

  // Noise with a printed seed, silent stretches and extreme values.
  static std::vector<std::vector<float>> TestSignal(int channels, std::size_t frames, unsigned seed)
  {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> noise(-1.0f, 1.0f);
    std::vector<std::vector<float>> signal(static_cast<std::size_t>(channels), std::vector<float>(frames));
    // Frames 1000 to 1999 of every 3000 are silent; one generator serves all channels in turn, so
    // their noise differs.
    for (auto& channel : signal)
      for (std::size_t n = 0; n < frames; ++n)
        channel[n] = (n / 1000) % 3 == 1 ? 0.0f : noise(random);
    // Needs at least one channel and four frames; 1e-38f is subnormal and 3.5f exceeds full scale.
    signal[0][0] = 1.0f;
    signal[0][1] = -1.0f;
    signal[0][2] = 1e-38f;
    signal[0][3] = 3.5f;
    return signal;
  }

  WavelornHost::CPluginModule module;
  std::unique_ptr<WavelornHost::CHostInstance> instance;
};

} // namespace ZentuTest
