/*
 * Builds and copies port descriptions. Both copy constructors go through CopyFrom, which sets each
 * collection's count and then assigns element by element from the interface type. The operator=
 * overloads taking IConstObjectInfo are what make that assignment possible.
 */
#include "Zentu/Audio/DSP/ProcessInfo.h"

#include <algorithm>

namespace Zentu {
namespace Audio {
namespace DSP {

CInputInfo& CInputInfo::operator=(const DataModel::IConstObjectInfo& other)
{
  CopyFrom(other);
  return *this;
}

COutputInfo& COutputInfo::operator=(const DataModel::IConstObjectInfo& other)
{
  CopyFrom(other);
  return *this;
}

// A negative count becomes 0. Outputs keep their default names, since only input descriptions can
// be passed in.
CProcessInfo::CProcessInfo(int inputCount, int outputCount, const CInputInfo* inputs)
  : m_inputs(std::max(inputCount, 0)), m_outputs(std::max(outputCount, 0))
{
  if (inputs == nullptr)
    return;
  // Bounded by the clamped count, so a negative inputCount reads nothing from inputs.
  for (int i = 0; i < m_inputs.GetCount(); ++i)
    m_inputs.GetElements()[i] = inputs[i];
}

CProcessInfo::CProcessInfo(const CProcessInfo& other) : IProcessInfo()
{
  CopyFrom(other);
}

CProcessInfo::CProcessInfo(const IProcessInfo& other)
{
  CopyFrom(other);
}

void CProcessInfo::CopyFrom(const IProcessInfo& other)
{
  const Containers::IConstVector<IInputInfo>& inputs = other.GetInputs();
  m_inputs.SetCount(inputs.GetCount(), true);
  for (int i = 0; i < inputs.GetCount(); ++i)
    m_inputs.GetElements()[i] = *inputs.Get(i);

  const Containers::IConstVector<IOutputInfo>& outputs = other.GetOutputs();
  m_outputs.SetCount(outputs.GetCount(), true);
  for (int i = 0; i < outputs.GetCount(); ++i)
    m_outputs.GetElements()[i] = *outputs.Get(i);
}

} // namespace DSP
} // namespace Audio
} // namespace Zentu
