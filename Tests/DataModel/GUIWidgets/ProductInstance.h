#pragma once

// A product instance in a temporary settings folder that has processed some audio, and copies
// of the curves it published for the editor.

#include "Zentu/Audio/Plugin/AudioPluginConfig.h"
#include "Zentu/Audio/Plugin/AudioPluginInternals.h"
#include "Zentu/Containers/Vector.h"

#include "ControlsTestSupport.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace ControlsTest {

class CProductInstance
{
public:
  CProductInstance();
  ~CProductInstance();
  CProductInstance(CProductInstance const&) = delete;
  CProductInstance& operator=(CProductInstance const&) = delete;

  // The published curves in output order (left and right waveform and histogram), each with
  // its info.
  std::vector<std::unique_ptr<CTestCurve>> PublishedCurves();
  Containers::IConstVector<IConstParamInfo> const& ParamInfos() const;

private:
  std::filesystem::path m_folder;
  std::unique_ptr<Audio::Plugin::CAudioPluginConfig> m_config;
  std::unique_ptr<Audio::Plugin::CAudioPluginInternalsBase> m_internals;
};

} // namespace ControlsTest
