// The render callback must not touch the heap once its parameter sets have their working size:
// the product's instance over thousands of blocks with parameter ramps, host control changes,
// MIDI control changes, bypass toggles, silence and display updates. This program replaces the
// global operator new (zentu_alloc_counter) and counts; it also fails allocations of the state
// hooks one at a time.

#include "Support/AllocationCounter/AllocationCounter.h"
#include "ZentuExt/RTASPlugin/EffectProcessFactory.h"
#include "ZentuExt/RTASPlugin/RTASEffectProcess.h"
#include "Zentu/Audio/DSP/BaseCoreDSPFilter.h"
#include "Zentu/Audio/DSP/ParamsValues.h"
#include "Zentu/Audio/DSP/ProcessInfo.h"
#include "Zentu/DataModel/Objects/ParamInfo.h"
#include "Zentu/DataModel/Objects/ProductInfo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <new>
#include <vector>

namespace {

using ZentuExt::RTASPlugin::CRTASEffectProcess;
using ZentuExt::RTASPlugin::kStateChunkType;
using ZentuTest::CAllocationScope;

constexpr int kBlock = 512;

// An initialised stereo instance whose controller 7 on channel 1 moves "Delay".
std::unique_ptr<CProcess> MakeMappedProcess(std::int32_t rate)
{
  std::unique_ptr<CProcess> created(ZentuExt::RTASPlugin::CreateEffectProcess());
  if (created == nullptr)
    return nullptr;
  auto& process = dynamic_cast<CRTASEffectProcess&>(*static_cast<CEffectProcess*>(created.get()));
  process.SetHostChannelCounts(2, 2);
  process.SetInitialSampleRate(rate);
  if (process.Initialize() != 0)
    return nullptr;
  process.GetMIDIInputNode()->SetPorts(1, 0);
  auto& settings = process.GetInternals().GetMIDIController().GetInputCCSettings();
  settings.Get(4)->SetNumber(7);
  settings.Get(4)->SetMax(300.0f);
  settings.Get(4)->Enable(true);
  return created;
}

TEST(RenderAllocationTest, TheRenderRoadAllocatesNothing)
{
  const std::unique_ptr<CProcess> created = MakeMappedProcess(44100);
  ASSERT_NE(created, nullptr);
  auto& process = dynamic_cast<CRTASEffectProcess&>(*static_cast<CEffectProcess*>(created.get()));

  std::vector<float> left(kBlock), right(kBlock), outLeft(kBlock), outRight(kBlock);
  float* inputs[] = {left.data(), right.data()};
  float* outputs[] = {outLeft.data(), outRight.data()};
  auto block = [&](int n, long position, bool silent) {
    for (int k = 0; k < n; ++k)
    {
      const float t = static_cast<float>(position + k);
      left[static_cast<std::size_t>(k)] = silent ? 0.0f : std::sin(t * 0.03f) * 0.7f;
      right[static_cast<std::size_t>(k)] = silent ? 0.0f : std::sin(t * 0.011f) * 0.4f;
    }
    process.RenderAudio(inputs, outputs, n);
  };

  // Warm-up: one ramp, so that the parameter sets reach their working size (the first block takes
  // the values as they stand, with no ramp).
  block(kBlock, 0, false);
  process.GetInputAdapters().Adapter(5).SetValue(0.25f);
  block(kBlock, kBlock, false);
  block(kBlock, 2 * kBlock, false);

  CAllocationScope scope;
  long position = 0;
  for (int b = 0; b < 4000; ++b)
  {
    const int n = b % 7 == 0 ? 64 : kBlock;
    if (b % 50 == 0)
      process.GetInputAdapters().Adapter(5).SetValue(static_cast<float>(b % 200) / 200.0f);
    if (b % 90 == 0)
      process.OnControlValueChanged(3, b % 180 == 0 ? INT32_MAX : INT32_MIN);
    if (b % 30 == 0)
      process.GetMIDIInputNode()->DeliverEvent(0, 0xB0, 7, static_cast<unsigned char>(b % 128));
    if (b % 400 == 0)
      process.OnControlValueChanged(1, b % 800 == 0 ? CPluginControl_OnOff::kOn : CPluginControl_OnOff::kOff);
    block(n, position, b % 300 > 280);
    position += n;
  }
  EXPECT_EQ(scope.GetCount(), 0u);
}

// Once the host named its longest block, the instance renders from its very first block without
// touching the heap: blocks of every length up to that one, every control moving (the bypass
// fading in and out), controllers on the MIDI input and silence.
TEST(RenderAllocationTest, AReservedInstanceAllocatesNothingFromItsFirstBlock)
{
  constexpr int kLongest = 4096;
  const std::unique_ptr<CProcess> created = MakeMappedProcess(48000);
  ASSERT_NE(created, nullptr);
  auto& process = dynamic_cast<CRTASEffectProcess&>(*static_cast<CEffectProcess*>(created.get()));
  ASSERT_EQ(process.ReserveBuffers(kLongest), 0);

  std::vector<float> left(kLongest), right(kLongest), outLeft(kLongest), outRight(kLongest);
  float* inputs[] = {left.data(), right.data()};
  float* outputs[] = {outLeft.data(), outRight.data()};
  const int lengths[] = {kLongest, 64, 1, 7, kLongest, 333, 2048, kLongest - 1, 512, 0};
  std::size_t allocations = 0;
  long position = 0;
  for (int b = 0; b < 400; ++b)
  {
    const int n = lengths[b % 10];
    const bool silent = b % 13 == 5;
    for (int k = 0; k < n; ++k)
    {
      const float t = static_cast<float>(position + k);
      left[static_cast<std::size_t>(k)] = silent ? 0.0f : std::sin(t * 0.03f) * 0.7f;
      right[static_cast<std::size_t>(k)] = silent ? 0.0f : std::sin(t * 0.011f) * 0.4f;
    }
    const CAllocationScope scope;
    // Each control in turn (the bypass among them), across its whole range.
    const std::int32_t control = 1 + b % process.GetNumControls();
    process.OnControlValueChanged(control, b % 3 == 0 ? INT32_MAX : (b % 3 == 1 ? INT32_MIN : b * 1000003));
    if (b % 2 == 0)
      process.GetInputAdapters().Adapter(5).SetValue(static_cast<float>(b % 20) / 20.0f);
    process.GetMIDIInputNode()->DeliverEvent(0, 0xB0, 7, static_cast<unsigned char>(b % 128));
    process.RenderAudio(inputs, outputs, n);
    allocations += scope.GetCount();
    position += n;
  }
  EXPECT_EQ(allocations, 0u);
  EXPECT_GT(process.GetDisplayPeriodCount(), 10);
}

// Every allocation of each state hook (and of the blocks' reservation) failed in turn: the hook
// answers the library's error or copes, and never lets the failure out into a host that would not
// catch it.
TEST(RenderAllocationTest, TheStateHooksAnswerAFailedAllocationWithAnError)
{
  std::unique_ptr<CProcess> created(ZentuExt::RTASPlugin::CreateEffectProcess());
  ASSERT_NE(created, nullptr);
  auto& process = *static_cast<CEffectProcess*>(created.get());
  process.SetHostChannelCounts(2, 2);
  ASSERT_EQ(process.Initialize(), 0);
  std::int32_t size = 0;
  ASSERT_EQ(process.GetChunkSize(kStateChunkType, &size), 0);
  std::vector<unsigned char> saved(static_cast<std::size_t>(size));
  auto* chunk = reinterpret_cast<SFicPlugInChunk*>(saved.data());
  chunk->fSize = size;
  chunk->fChunkID = kStateChunkType;
  ASSERT_EQ(process.GetChunk(kStateChunkType, chunk), 0);

  // Each hook's own copy, made before any allocation fails.
  std::vector<unsigned char> copies[3] = {saved, saved, saved};
  const auto copy = [&copies](int k) { return reinterpret_cast<SFicPlugInChunk*>(copies[k].data()); };
  bool equal = false;
  const struct
  {
    const char* name;
    std::function<std::int32_t()> call;
  } hooks[] = {
      {"GetChunkSize", [&] { return process.GetChunkSize(kStateChunkType, &size); }},
      {"GetChunk", [&] { return process.GetChunk(kStateChunkType, copy(0)); }},
      {"SetChunk", [&] { return process.SetChunk(kStateChunkType, copy(1)); }},
      {"CompareChunk", [&] { return process.CompareChunk(copy(2), &equal); }},
      {"ReserveBuffers", [&] { return process.GetRTASPart()->ReserveBuffers(1 << 16); }},
  };
  for (const auto& hook : hooks)
  {
    int errors = 0;
    for (std::size_t nth = 1;; ++nth)
    {
      ZentuTest::CAllocationFailure failure(nth);
      std::int32_t result = 0;
      EXPECT_NO_THROW(result = hook.call()) << hook.name << ", allocation " << nth;
      if (!failure.HasFailed())
        break;
      EXPECT_TRUE(result == 0 || result == kPI_UnknownError) << hook.name << ": " << result;
      errors += result == kPI_UnknownError ? 1 : 0;
    }
    EXPECT_GT(errors, 0) << hook.name << " answered no failure";
  }
}

// A block whose render fails (the first blocks still size their parameter sets) is silence in
// every output, not what the host's buffers held before; a block that copes renders as usual.
TEST(RenderAllocationTest, ABlockWhoseRenderFailsIsSilence)
{
  std::vector<float> left(kBlock), right(kBlock);
  for (int k = 0; k < kBlock; ++k)
  {
    left[static_cast<std::size_t>(k)] = std::sin(static_cast<float>(k) * 0.03f) * 0.7f;
    right[static_cast<std::size_t>(k)] = std::sin(static_cast<float>(k) * 0.011f) * 0.4f;
  }
  float* inputs[] = {left.data(), right.data()};
  // The first block of a new instance with a ramp, its allocations failed as asked (0: none).
  const auto firstBlock = [&inputs](std::size_t nth, bool& failed) {
    std::unique_ptr<CProcess> created(ZentuExt::RTASPlugin::CreateEffectProcess());
    auto& process = dynamic_cast<CRTASEffectProcess&>(*static_cast<CEffectProcess*>(created.get()));
    process.SetHostChannelCounts(2, 2);
    EXPECT_EQ(process.Initialize(), 0);
    process.GetInputAdapters().Adapter(5).SetValue(0.25f);
    std::vector<std::vector<float>> held(2, std::vector<float>(kBlock, 1.0f));
    float* outputs[] = {held[0].data(), held[1].data()};
    ZentuTest::CAllocationFailure failure(nth);
    EXPECT_NO_THROW(process.RenderAudio(inputs, outputs, kBlock)) << "allocation " << nth;
    failed = failure.HasFailed();
    return held;
  };
  bool failed = false;
  const std::vector<std::vector<float>> rendered = firstBlock(0, failed);
  const std::vector<std::vector<float>> silence(2, std::vector<float>(kBlock, 0.0f));
  // Else the rows below could not tell a failed block from one that copes.
  ASSERT_NE(rendered, silence);
  ASSERT_NE(rendered, std::vector<std::vector<float>>(2, std::vector<float>(kBlock, 1.0f)));
  int silent = 0;
  for (std::size_t nth = 1;; ++nth)
  {
    const std::vector<std::vector<float>> held = firstBlock(nth, failed);
    if (!failed)
      break;
    EXPECT_TRUE(held == silence || held == rendered) << "allocation " << nth;
    silent += held == silence ? 1 : 0;
  }
  EXPECT_GT(silent, 0) << "no failed allocation failed the block";
}

// A filter with outputs, which copies its inputs to them: a bypass fade mixes its output with the
// dry signal through work buffers of the fade's own. The product's filter writes no output.
class CCopyFilter : public Zentu::Audio::DSP::CBaseCoreDSPFilter
{
public:
  CCopyFilter() : m_process(2, 2), m_outputValues(0)
  {
    CParamInfos infos(1);
    infos.GetElements()[0].CopyFrom(
        Zentu::DataModel::Objects::CParamInfo("Level", Zentu::DataModel::Objects::ParamTypeContinuous, 0.0f, 1.0f, 0.5f));
    SetInputParamInfos(infos);
  }

  Zentu::Audio::DSP::IFilter* Clone() const override { return nullptr; }
  const Zentu::DataModel::Objects::IConstProductInfo& GetProductInfo() const override
  {
    static const Zentu::DataModel::Objects::CProductInfo info("Copy", "1.0", "", "test filter");
    return info;
  }
  const Zentu::Audio::DSP::IProcessInfo& GetProcessInfo() const override { return m_process; }
  void Process(const Zentu::Audio::DSP::CProcessData& data) override { Copy(data, false); }
  bool ProcessSilence(const Zentu::Audio::DSP::CProcessData& data) override
  {
    Copy(data, true);
    return false;
  }
  const Zentu::Audio::DSP::IConstParamsValues& GetOutputParamsValues() const override { return m_outputValues; }

private:
  static void Copy(const Zentu::Audio::DSP::CProcessData& data, bool silent)
  {
    const int outputs = data.outputs != nullptr ? data.outputs->GetCount() : 0;
    for (int c = 0; c < outputs; ++c)
    {
      Zentu::Audio::DSP::IAudioStream& out = *data.outputs->Get(c);
      const Zentu::Audio::DSP::IAudioStream* in =
          !silent && data.inputs != nullptr && c < data.inputs->GetCount() ? data.inputs->Get(c) : nullptr;
      for (int k = 0; k < data.sampleCount; ++k)
        out.GetData()[k * out.GetStride()] = in != nullptr ? in->GetData()[k * in->GetStride()] : 0.0f;
    }
  }

  Zentu::Audio::DSP::CProcessInfo m_process;
  Zentu::Audio::DSP::CParamsValues m_outputValues;
};

// The bypass switched in the very first block of an instance whose filter has outputs, the block as
// long as the host said its blocks may be, and switched back while it still fades, played and
// silent: the fade's work was made with the reservation, so no block allocates.
TEST(RenderAllocationTest, ABypassFadeInTheFirstBlockAllocatesNothing)
{
  for (const int longest : {kBlock, 8192})
  {
    SCOPED_TRACE(longest);
    CRTASEffectProcess process(new CCopyFilter, nullptr, nullptr, 50.0);
    process.SetHostChannelCounts(2, 2);
    process.SetInitialSampleRate(48000);
    ASSERT_EQ(process.Initialize(), 0);
    ASSERT_EQ(process.ReserveBuffers(longest), 0);
    const std::int32_t bypass = process.GetMasterBypassControlIndex();
    ASSERT_GT(bypass, 0);
    std::vector<float> played(static_cast<std::size_t>(longest));
    for (int k = 0; k < longest; ++k)
      played[static_cast<std::size_t>(k)] = std::sin(static_cast<float>(k) * 0.03f) * 0.7f;
    std::vector<float> silent(static_cast<std::size_t>(longest), 0.0f);
    std::vector<float> outLeft(static_cast<std::size_t>(longest)), outRight(static_cast<std::size_t>(longest));
    float* outputs[] = {outLeft.data(), outRight.data()};
    const struct
    {
      std::int32_t bypassed;
      bool silence;
    } blocks[] = {{CPluginControl_OnOff::kOn, false},
                  {CPluginControl_OnOff::kOff, true},
                  {CPluginControl_OnOff::kOn, true},
                  {CPluginControl_OnOff::kOff, false}};
    const CAllocationScope scope;
    for (const auto& block : blocks)
    {
      process.OnControlValueChanged(bypass, block.bypassed);
      float* source = block.silence ? silent.data() : played.data();
      float* inputs[] = {source, source};
      process.RenderAudio(inputs, outputs, longest);
    }
    EXPECT_EQ(scope.GetCount(), 0u);
    // The fade ran: the last block, back in circuit, ends on the filter's copy of its input.
    EXPECT_EQ(outLeft.back(), played.back());
  }
}

} // namespace
