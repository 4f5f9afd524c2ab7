#pragma once

// A filter's audio ports: how many input and output channels, each with a name. A filter class
// keeps one process info (usually a static) and never changes it.

#include "Zentu/Containers/Vector.h"
#include "Zentu/CoreUtilities/DynamicCollection.h"
#include "Zentu/DataModel/ObjectInfo.h"

namespace Zentu {
namespace Audio {
namespace DSP {

// Input and output descriptions are distinct types with nothing beyond name and comment.
class IInputInfo : public virtual DataModel::IConstObjectInfo
{
};

class IOutputInfo : public virtual DataModel::IConstObjectInfo
{
};

// Named "In" unless told otherwise; assignment copies name and comment.
class CInputInfo : public DataModel::CObjectInfo, public virtual IInputInfo
{
public:
  explicit CInputInfo(const char* name = "In") : CObjectInfo(name) {}
  CInputInfo(const CInputInfo& other) = default;
  CInputInfo& operator=(const CInputInfo& other) = default;
  CInputInfo& operator=(const DataModel::IConstObjectInfo& other);
};

// Named "Out" unless told otherwise; assignment copies name and comment.
class COutputInfo : public DataModel::CObjectInfo, public virtual IOutputInfo
{
public:
  explicit COutputInfo(const char* name = "Out") : CObjectInfo(name) {}
  COutputInfo(const COutputInfo& other) = default;
  COutputInfo& operator=(const COutputInfo& other) = default;
  COutputInfo& operator=(const DataModel::IConstObjectInfo& other);
};

class IProcessInfo
{
public:
  virtual const Containers::IConstVector<IInputInfo>& GetInputs() const = 0;
  virtual const Containers::IConstVector<IOutputInfo>& GetOutputs() const = 0;
  virtual ~IProcessInfo() = default;
};

class CProcessInfo : public IProcessInfo
{
public:
  using CInputInfos = CoreUtilities::TDynamicCollection<CInputInfo, IInputInfo>;
  using COutputInfos = CoreUtilities::TDynamicCollection<COutputInfo, IOutputInfo>;

  // Default-named ports; when inputs is given it holds inputCount descriptions to copy.
  CProcessInfo(int inputCount, int outputCount, const CInputInfo* inputs = nullptr);
  CProcessInfo(const CProcessInfo& other);
  explicit CProcessInfo(const IProcessInfo& other);
  CProcessInfo& operator=(const CProcessInfo&) = delete;
  ~CProcessInfo() override = default;

  const Containers::IConstVector<IInputInfo>& GetInputs() const override { return m_inputs; }
  const Containers::IConstVector<IOutputInfo>& GetOutputs() const override { return m_outputs; }

private:
  void CopyFrom(const IProcessInfo& other);

  CInputInfos m_inputs;
  COutputInfos m_outputs;
};

} // namespace DSP
} // namespace Audio
} // namespace Zentu
