#pragma once

// The host control of one plug-in parameter: what the host shows, steps, names and converts.
// Owned by the library once added to a process.

#include "Platform/RTAS/PluginControl.h"
#include "Zentu/DataModel/Objects/InfoInterfaces.h"

#include <cstdint>

namespace ZentuExt {
namespace RTASPlugin {

class CRTASPluginControl : public CPluginControl
{
public:
  // info must outlive the control. Sets the current value to the default.
  CRTASPluginControl(const Zentu::DataModel::Objects::IConstParamInfo& info, std::int32_t controlIndex, bool output);

  std::int32_t GetControlIndex() const override { return m_controlIndex; }
  std::int32_t GetDefaultValue() const override;
  void SetDisplayPrecision(std::int32_t) override {}
  // 2 for switches, one per integer for stepped parameters, -1 for continuous ones.
  std::int32_t GetNumSteps() const override;
  // The text read as a number ("C" locale); no number reads as 0.
  std::int32_t TextToValue(const char* text) const override;
  bool IsValueAccepted(std::int32_t) const override { return true; }
  // "OUT:" in front of the name of an output control.
  void GetNameOfLength(char* buffer, std::int32_t length) const override;
  std::int32_t GetOrientation() const override { return 0; }
  std::int32_t GetGroupingHint() const override { return 0; }
  bool IsContinuous() const override;
  void GetValueText(char* buffer, std::int32_t length, std::int32_t value) const override;
  bool IsAutomatable() const override { return true; }

  bool IsOutput() const { return m_output; }

private:
  const Zentu::DataModel::Objects::IConstParamInfo& m_info;
  std::int32_t m_controlIndex;
  bool m_output;
};

} // namespace RTASPlugin
} // namespace ZentuExt
