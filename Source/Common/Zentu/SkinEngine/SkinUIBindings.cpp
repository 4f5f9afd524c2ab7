/*
 * Picks an identifier out of an element's attributes and passes it, with the widget's connection
 * target, to the Bind template in the header. The methods differ in the attribute they read and in
 * the object type of their target, and that type selects both the lookup and the placeholder
 * command. An absent attribute travels on as a null identifier instead of being skipped, so the
 * linking pass can report it. A viewer configuration is no connection target itself, so it is
 * reached through a small adapter.
 */
#include "Zentu/SkinEngine/SkinUIBindings.h"

#include "Zentu/Containers/NamedAttributes.h"
#include "Zentu/DataModel/Controls/ParamViewerConfig.h"
#include "Zentu/SkinEngine/SkinModel.h"

namespace Zentu {
namespace SkinEngine {

namespace {

// Prefix "x_" with name "param_id" reads "x_param_id"; a null prefix counts as an empty one.
const char* PrefixedValue(const Containers::IConstNamedAttributes& attributes, const char* prefix, const char* name)
{
  const std::string full = std::string(prefix != nullptr ? prefix : "") + name;
  return attributes.GetValue(full.c_str());
}

// Keeps only a reference, so the configuration must still exist whenever a queued link or
// placeholder command calls Connect.
class CConfigInfoConnection : public Core::TIConnect<DataModel::Objects::IConstParamInfo>
{
public:
  explicit CConfigInfoConnection(DataModel::Controls::CParamViewerConfig& config) : m_config(config) {}
  void Connect(DataModel::Objects::IConstParamInfo& info) override { m_config.SetParamInfo(info); }

private:
  DataModel::Controls::CParamViewerConfig& m_config;
};

} // namespace

void CSkinBindings::WritableParam(Core::TIConnect<ICaptureParam>& target,
                                  const Containers::IConstNamedAttributes& attributes, const char* prefix)
{
  Bind(target, PrefixedValue(attributes, prefix, "param_id"));
}

void CSkinBindings::ReadOnlyParam(Core::TIConnect<IConstCaptureParam>& target,
                                  const Containers::IConstNamedAttributes& attributes)
{
  Bind(target, attributes.GetValue("param_id"));
}

void CSkinBindings::Curve(Core::TIConnect<IConstCaptureCurve>& target,
                          const Containers::IConstNamedAttributes& attributes, const char* prefix)
{
  Bind(target, PrefixedValue(attributes, prefix, "curve_id"));
}

void CSkinBindings::Surface(Core::TIConnect<IConstCaptureSurface>& target,
                            const Containers::IConstNamedAttributes& attributes)
{
  Bind(target, attributes.GetValue("surface_id"));
}

void CSkinBindings::ParamInfo(Core::TIConnect<DataModel::Objects::IConstParamInfo>& target,
                              const Containers::IConstNamedAttributes& attributes, const char* prefix)
{
  Bind(target, PrefixedValue(attributes, prefix, "param_info_id"));
}

void CSkinBindings::ConfigParamInfo(DataModel::Controls::CParamViewerConfig& config,
                                    const Containers::IConstNamedAttributes& attributes, const char* prefix)
{
  // The commands made by ParamInfo refer to the connection long after this call returns, so it
  // lives on the heap and the model owns it before anything is queued.
  auto* connection = new CConfigInfoConnection(config);
  GiveToModel(m_skin.GetModel(), connection);
  ParamInfo(*connection, attributes, prefix);
}

void CSkinBindings::String(Core::TIConnect<IConstCaptureString>& target,
                           const Containers::IConstNamedAttributes& attributes)
{
  Bind(target, attributes.GetValue("string_id"));
}

// Reads the same attribute as String; the target's type alone makes the linking pass resolve a
// writable string.
void CSkinBindings::WritableString(Core::TIConnect<ICaptureString>& target,
                                   const Containers::IConstNamedAttributes& attributes)
{
  Bind(target, attributes.GetValue("string_id"));
}

void CSkinBindings::Action(Core::TIConnect<DataModel::Objects::IConstAction>& target,
                           const Containers::IConstNamedAttributes& attributes)
{
  const char* id = attributes.GetValue("action");
  if (id == nullptr)
    id = attributes.GetValue("action_id");
  Bind(target, id);
}

} // namespace SkinEngine
} // namespace Zentu
