/*
 * Drives an effect process over a CProbeFilter and records both ends: the filter logs the blocks
 * it is handed, and the recorder logs the control and message calls that reach the host. Create
 * has to run first in a test, because it makes the probe and the process that Render,
 * RenderSilence and Input use without a check. A test then renders or moves a parameter and
 * compares the two logs with what it expects.
 */
#pragma once

// An effect process around a probe filter, driven as the host drives it, with a record of what
// reached the host's controls.

#include "ProbeFilter.h"
#include "ZentuExt/RTASPlugin/RTASEffectProcess.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ZentuTest {

struct SControlCall
{
  char kind; // 'S'et, 'T'ouch, 'R'elease
  std::int32_t index;
  std::int32_t value;
  bool operator==(const SControlCall& other) const
  {
    return kind == other.kind && index == other.index && value == other.value;
  }
};

class CControlRecorder : public IControlHost
{
public:
  void OnControlValueSet(std::int32_t index, std::int32_t value) override { calls.push_back({'S', index, value}); }
  // Touch and release carry no value, so they are logged with 0; an expected call must use 0 as
  // well, or operator== rejects it.
  void OnControlTouched(std::int32_t index) override { calls.push_back({'T', index, 0}); }
  void OnControlReleased(std::int32_t index) override { calls.push_back({'R', index, 0}); }
  void OnProcessMessage(const char* text) override { messages.emplace_back(text); }
  std::vector<SControlCall> calls;
  std::vector<std::string> messages;
};

class ProcessFixture : public ::testing::Test
{
protected:
  using CProcess = ZentuExt::RTASPlugin::CRTASEffectProcess;

  // A process over a new probe filter with the host's channel counts, initialised at 44.1 kHz.
  void Create(int filterInputs, int filterOutputs, int hostInputs, int hostOutputs, int outputParams = 0)
  {
    // Nothing in the fixture deletes the probe: it goes to the process, and the raw pointer stays
    // behind only to look inside.
    probe = new CProbeFilter(filterInputs, filterOutputs, outputParams);
    process = std::make_unique<CProcess>(probe, nullptr, nullptr, 50.0);
    process->SetControlHost(&host);
    process->SetHostChannelCounts(static_cast<std::int16_t>(hostInputs), static_cast<std::int16_t>(hostOutputs));
    process->SetInitialSampleRate(44100);
    ASSERT_EQ(process->Initialize(), 0);
    // Calls and blocks from the initialisation are dropped, so a test sees only its own. The
    // probe's sampleRateCalls is not reset and still counts them.
    host.calls.clear();
    host.messages.clear();
    probe->blocks.clear();
  }

  // One block with these host channels (each count samples long).
  void Render(std::vector<std::vector<float>>& inputs, std::vector<std::vector<float>>& outputs, int count)
  {
    std::vector<float*> in;
    std::vector<float*> out;
    for (auto& channel : inputs)
      in.push_back(channel.data());
    for (auto& channel : outputs)
      out.push_back(channel.data());
    process->RenderAudio(in.data(), out.data(), count);
  }

  void RenderSilence(int count)
  {
    std::vector<std::vector<float>> in(static_cast<std::size_t>(process->GetNumInputs()),
                                       std::vector<float>(static_cast<std::size_t>(count), 0.0f));
    std::vector<std::vector<float>> out(static_cast<std::size_t>(process->GetNumOutputs()),
                                        std::vector<float>(static_cast<std::size_t>(count), 0.0f));
    Render(in, out, count);
  }

  ZentuExt::RTASPlugin::CRTASParamAdapter& Input(int index) { return process->GetInputAdapters().Adapter(index); }

  // Declared before the process, so it is destroyed after it: the process was given its address.
  CControlRecorder host;
  CProbeFilter* probe = nullptr;
  std::unique_ptr<CProcess> process;
};

} // namespace ZentuTest
