#pragma once

// An instance of the product's filter over a data folder of its own, with parameter objects
// standing where the host adapter's stand: what the instance tests build on.

#include "PluginTestSupport.h"
#include "PluginsFilters/PluginDefinition.h"
#include "Zentu/Audio/Plugin/AudioPluginConfig.h"
#include "Zentu/Audio/Plugin/AudioPluginInternals.h"
#include "Zentu/DataModel/Objects/CaptureParam.h"
#include "Zentu/Serialization/XmlDataObject.h"

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace PluginTest {

using Zentu::DataModel::Objects::CCaptureParam;
using Zentu::DataModel::Objects::IConstParamInfo;

// One capture object per info, at the info's default.
class CTestParams : public virtual Zentu::Audio::Plugin::IInputParams,
                    public virtual Zentu::Audio::Plugin::IConstOutputParams
{
public:
  explicit CTestParams(const Zentu::Containers::IConstVector<IConstParamInfo>& infos)
  {
    for (int i = 0; i < infos.GetCount(); ++i)
    {
      auto param = std::make_unique<CCaptureParam>();
      param->GetInfo().CopyFrom(*infos.Get(i));
      param->SetValue(infos.Get(i)->GetDefault());
      m_params.push_back(std::move(param));
    }
  }

  int GetCount() const override { return static_cast<int>(m_params.size()); }
  CCaptureParam* Get(int index) override { return m_params[static_cast<std::size_t>(index)].get(); }
  const CCaptureParam* Get(int index) const override { return m_params[static_cast<std::size_t>(index)].get(); }

private:
  std::vector<std::unique_ptr<CCaptureParam>> m_params;
};

// The module "<folder>/Wavelorn.dpm": its factory data folder is "<folder>/Wavelorn data", its
// per-user folder lies under the folder too.
class CInstanceFolder
{
public:
  CInstanceFolder() : m_configHome((m_temp.Path() / "config").string()), m_xdg("XDG_CONFIG_HOME", m_configHome.c_str())
  {
    std::filesystem::create_directories(DataFolder() / "Presets");
    std::filesystem::create_directories(DataFolder() / "Model");
  }

  std::filesystem::path DataFolder() const { return m_temp.Path() / "Wavelorn data"; }
  std::string Module() const { return (m_temp.Path() / "Wavelorn.dpm").string(); }

  // Made on first use, so that a test can put data files in place before.
  Zentu::Audio::Plugin::CAudioPluginConfig& Config()
  {
    if (m_config == nullptr)
      m_config = std::make_unique<Zentu::Audio::Plugin::CAudioPluginConfig>(Module().c_str());
    return *m_config;
  }

private:
  CTempFolder m_temp;
  std::string m_configHome;
  CEnvironmentGuard m_xdg;
  std::unique_ptr<Zentu::Audio::Plugin::CAudioPluginConfig> m_config;
};

// The product's instance, connected to parameter objects.
class CTestInstance
{
public:
  // filter: the product's filter when null.
  explicit CTestInstance(Zentu::Audio::Plugin::IStaticSettings& config,
                         Zentu::Audio::Plugin::IPluginGUI* editor = nullptr,
                         Zentu::Audio::DSP::IFilter* filter = nullptr)
    : m_internals(config, filter != nullptr ? filter : Zentu::Audio::Plugin::CreatePluginFilter(), editor, nullptr,
                  50.0),
      m_inputs(m_internals.GetInputParamInfos()),
      m_outputs(m_internals.GetOutputParamInfos())
  {
    m_internals.Connect(&m_inputs, &m_outputs);
  }
  // The editor and the plug-in model let go of the parameters before they die, as the host
  // adapter has them do.
  ~CTestInstance() { m_internals.Disconnect(); }

  Zentu::Audio::Plugin::CAudioPluginInternalsBase& Internals() { return m_internals; }
  CTestParams& Inputs() { return m_inputs; }

  // The state as the host's chunk holds it: compact XML under "Preset".
  std::string WriteState()
  {
    Zentu::Serialization::CXmlDataObject document("Preset");
    m_internals.SerializeState(document);
    char* text = nullptr;
    document.SaveToBuffer(text);
    std::unique_ptr<char[]> owned(text);
    return owned.get();
  }

  bool ReadState(const std::string& xml)
  {
    Zentu::Serialization::CXmlDataObject document("Preset");
    if (!document.LoadFromBuffer(xml.c_str(), static_cast<int>(xml.size())))
      return false;
    return m_internals.DeSerializeState(document);
  }

private:
  Zentu::Audio::Plugin::CAudioPluginInternalsBase m_internals;
  CTestParams m_inputs;
  CTestParams m_outputs;
};

} // namespace PluginTest

#include "Zentu/Audio/DSP/AudioStreams.h"
#include "Zentu/Audio/DSP/ParamsVariations.h"

#include <cmath>
#include <functional>

namespace PluginTest {

// The host adapter's block loop as far as the instance is concerned: a stereo signal through
// the bypass manager and the filter, then the output pacing and, when a display period is due,
// the publication. Buffers are made once. The signal is a fixed pair of sines unless another is
// given; the filter keeps its parameters unless new values are given.
class CAudioDriver
{
public:
  static constexpr int kMaxBlock = 512;
  // The sample at position (counted from the driver's first block) of channel 0 or 1.
  using CSignal = std::function<float(long position, int channel)>;

  explicit CAudioDriver(Zentu::Audio::Plugin::CAudioPluginInternalsBase& internals)
    : m_internals(internals),
      m_left(kMaxBlock),
      m_right(kMaxBlock),
      m_outLeft(kMaxBlock),
      m_outRight(kMaxBlock),
      m_signal([](long position, int channel) {
        const float t = static_cast<float>(position);
        return channel == 0 ? std::sin(t * 0.01f) * 0.7f : std::cos(t * 0.013f) * 0.4f;
      })
  {
    const auto& infos = internals.GetFilter().GetInputParamInfos();
    m_variations = Zentu::Audio::DSP::CDynamicParamsVariations(1, infos.GetCount());
    for (int i = 0; i < infos.GetCount(); ++i)
      m_variations.GetSet(0).SetValue(i, infos.Get(i)->GetDefault());
  }

  void SetSignal(CSignal signal) { m_signal = std::move(signal); }
  // A value of the filter's parameter (in the filter's own order), sent with the next block.
  void SetParameter(int index, float value)
  {
    m_variations.GetSet(0).SetValue(index, value);
    m_changed = true;
  }

  // Returns whether the block published.
  bool Block(int n)
  {
    using namespace Zentu::Audio::DSP;
    for (int k = 0; k < n; ++k)
    {
      m_left[static_cast<std::size_t>(k)] = m_signal(m_position + k, 0);
      m_right[static_cast<std::size_t>(k)] = m_signal(m_position + k, 1);
    }
    m_position += n;
    CAudioStream in[2] = {CAudioStream(m_left.data(), n), CAudioStream(m_right.data(), n)};
    CAudioStream out[2] = {CAudioStream(m_outLeft.data(), n), CAudioStream(m_outRight.data(), n)};
    CAudioStreams inputs(in, 2);
    CAudioStreams outputs(out, 2);
    CProcessData data;
    data.inputs = &inputs;
    data.outputs = &outputs;
    data.sampleCount = n;
    data.variations = m_changed ? &m_variations : nullptr;
    m_changed = false;
    m_internals.GetBypassManager().Process(data, m_internals.GetFilter());
    m_internals.AdvanceOutputDataSync(n);
    IOutputDataSync& sync = m_internals.GetOutputDataSync();
    if (!sync.IsDataReady())
      return false;
    sync.DataRead();
    m_internals.GetFilter().UpdateOutputs();
    m_internals.UpdateOutputObjects();
    return true;
  }

  // Returns the number of publications.
  int Run(int blocks, int n)
  {
    int published = 0;
    for (int b = 0; b < blocks; ++b)
      published += Block(n) ? 1 : 0;
    return published;
  }

private:
  Zentu::Audio::Plugin::CAudioPluginInternalsBase& m_internals;
  std::vector<float> m_left;
  std::vector<float> m_right;
  std::vector<float> m_outLeft;
  std::vector<float> m_outRight;
  CSignal m_signal;
  Zentu::Audio::DSP::CDynamicParamsVariations m_variations;
  bool m_changed = false;
  long m_position = 0;
};

} // namespace PluginTest
