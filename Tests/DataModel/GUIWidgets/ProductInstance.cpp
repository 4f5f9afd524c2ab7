/*
 * Runs a whole plugin instance on synthetic audio, so that tests can draw curves the product
 * really computed. The constructor sets up a settings folder, creates the configuration and the
 * internals, and feeds in 60 blocks of stereo sine waves. The curves and parameter infos can be
 * read after that, and the destructor takes everything down in reverse.
 */
#include "PluginsFilters/PluginDefinition.h"
#include "Zentu/Audio/DSP/AudioStreams.h"

#include "ProductInstance.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace ControlsTest {

using namespace Zentu::Audio;

namespace {

constexpr double kRate = 44100.0;
// 882 samples at 44100 Hz are 20 ms, so the 60 periods make 1.2 seconds of audio.
constexpr int kPeriod = 882;

} // namespace

// The process id in the name keeps test programs running side by side apart.
CProductInstance::CProductInstance()
  : m_folder(std::filesystem::temp_directory_path() / ("wavelorn-graph-test-" + std::to_string(::getpid())))
{
  std::filesystem::create_directories(m_folder);
  ::setenv("XDG_CONFIG_HOME", m_folder.c_str(), 1);
  m_config = std::make_unique<Plugin::CAudioPluginConfig>((m_folder / "Wavelorn.dpm").c_str());
  m_internals = std::make_unique<Plugin::CAudioPluginInternalsBase>(*m_config, Plugin::CreatePluginFilter(), nullptr,
                                                                    nullptr, 50.0);
  // The tests read the published curves directly.
  m_internals->GetCurveOutputs().AddReaders();
  bool reset = true;
  m_internals->SetSampleRate(kRate, reset);
  std::vector<float> left(kPeriod), right(kPeriod), outLeft(kPeriod), outRight(kPeriod);
  for (int period = 0; period < 60; ++period)
  {
    for (int k = 0; k < kPeriod; ++k)
    {
      // Counts on across the blocks, so the sines have no jump where one period meets the next.
      float const t = static_cast<float>(period * kPeriod + k);
      left[static_cast<std::size_t>(k)] = std::sin(t * 0.0142f) * 0.8f;
      right[static_cast<std::size_t>(k)] = std::sin(t * 0.0311f + 1.0f) * 0.5f;
    }
    DSP::CAudioStream in[2] = {DSP::CAudioStream(left.data(), kPeriod), DSP::CAudioStream(right.data(), kPeriod)};
    DSP::CAudioStream out[2] = {DSP::CAudioStream(outLeft.data(), kPeriod),
                                DSP::CAudioStream(outRight.data(), kPeriod)};
    DSP::CAudioStreams inputs(in, 2);
    DSP::CAudioStreams outputs(out, 2);
    DSP::CProcessData data;
    data.inputs = &inputs;
    data.outputs = &outputs;
    data.sampleCount = kPeriod;
    m_internals->GetBypassManager().Process(data, m_internals->GetFilter());
    m_internals->GetOutputDataSync().DataRead();
    m_internals->GetFilter().UpdateOutputs();
  }
  m_internals->UpdateOutputObjects();
}

CProductInstance::~CProductInstance()
{
  // The internals were built on *m_config, so they go first; the folder follows once neither can
  // use it.
  m_internals.reset();
  m_config.reset();
  // With an error code the removal doesn't throw, which would end the program from within a
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(m_folder, ignored);
}

std::vector<std::unique_ptr<CTestCurve>> CProductInstance::PublishedCurves()
{
  std::vector<std::unique_ptr<CTestCurve>> curves;
  auto& outputs = m_internals->GetCurveOutputs();
  for (int i = 0; i < outputs.GetCount(); ++i)
  {
    // Held by shared_ptr so that the lambda can be copied and the function lives as long as its
    // curve.
    std::shared_ptr<Math::IFunction const> copy(outputs.GetElement(i).CreateValue());
    curves.push_back(
        std::make_unique<CTestCurve>(outputs.GetElement(i).GetInfo(), [copy](float x) { return copy->Evaluate(x); }));
  }
  return curves;
}

Containers::IConstVector<IConstParamInfo> const& CProductInstance::ParamInfos() const
{
  return m_internals->GetInputParamInfos();
}

} // namespace ControlsTest
