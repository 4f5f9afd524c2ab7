#include "Zentu/SkinEngine/SkinUIBindings.h"

#include "Zentu/Containers/NamedAttributes.h"

namespace Zentu {
namespace SkinEngine {

namespace {

const char* PrefixedValue(const Containers::IConstNamedAttributes& attributes, const char* prefix, const char* name)
{
  const std::string full = std::string(prefix != nullptr ? prefix : "") + name;
  return attributes.GetValue(full.c_str());
}

} // namespace

void CSkinBindings::WritableParam(Core::TIConnect<ICaptureParam>& target,
                                  const Containers::IConstNamedAttributes& attributes, const char* prefix)
{
  BindObject(m_factory, m_skin, target, PrefixedValue(attributes, prefix, "param_id"));
}

void CSkinBindings::ReadOnlyParam(Core::TIConnect<IConstCaptureParam>& target,
                                  const Containers::IConstNamedAttributes& attributes)
{
  BindObject(m_factory, m_skin, target, attributes.GetValue("param_id"));
}

void CSkinBindings::Curve(Core::TIConnect<IConstCaptureCurve>& target,
                          const Containers::IConstNamedAttributes& attributes, const char* prefix)
{
  BindObject(m_factory, m_skin, target, PrefixedValue(attributes, prefix, "curve_id"));
}

void CSkinBindings::Surface(Core::TIConnect<IConstCaptureSurface>& target,
                            const Containers::IConstNamedAttributes& attributes)
{
  BindObject(m_factory, m_skin, target, attributes.GetValue("surface_id"));
}

void CSkinBindings::ParamInfo(Core::TIConnect<DataModel::Objects::IConstParamInfo>& target,
                              const Containers::IConstNamedAttributes& attributes, const char* prefix)
{
  BindObject(m_factory, m_skin, target, PrefixedValue(attributes, prefix, "param_info_id"));
}

void CSkinBindings::String(Core::TIConnect<IConstCaptureString>& target,
                           const Containers::IConstNamedAttributes& attributes)
{
  BindObject(m_factory, m_skin, target, attributes.GetValue("string_id"));
}

void CSkinBindings::WritableString(Core::TIConnect<ICaptureString>& target,
                                   const Containers::IConstNamedAttributes& attributes)
{
  BindObject(m_factory, m_skin, target, attributes.GetValue("string_id"));
}

void CSkinBindings::Action(Core::TIConnect<DataModel::Objects::IConstAction>& target,
                           const Containers::IConstNamedAttributes& attributes)
{
  const char* id = attributes.GetValue("action");
  if (id == nullptr)
    id = attributes.GetValue("action_id");
  BindObject(m_factory, m_skin, target, id);
}

} // namespace SkinEngine
} // namespace Zentu
