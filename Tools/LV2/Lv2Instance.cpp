#include "Lv2Instance.h"

namespace WavelornLV2 {

CLv2Instance::~CLv2Instance() = default;

WavelornHost::CHostInstance& CLv2Instance::GetHost()
{
  return m_host;
}

int CLv2Instance::PortOfControl(std::int32_t) const
{
  return -1;
}

float CLv2Instance::PortValue(std::int32_t, std::int32_t) const
{
  return 0.0f;
}

std::int32_t CLv2Instance::ControlValue(std::int32_t, float) const
{
  return 0;
}

void CLv2Instance::SetEditorListener(EditorListener) {}

} // namespace WavelornLV2
