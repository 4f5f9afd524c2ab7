#pragma once

// Widgets bound to model objects named in skin attributes (param_id, curve_id, string_id, ...).
// The object is not looked up while the element is read: it may be defined later in the skin or
// be made by a collection, so a binding only queues a connection that the model factory's linking
// pass runs, which logs a missing or mistyped identifier. Until then, and again when the skin is
// released, the widget follows its kind's placeholder in the skin model.
//
// Window thread only. The target must outlive the skin's disconnection; the factory owns the
// commands queued here, and the builder holds the placeholder commands until the skin UI can
// own them.

#include "Zentu/Core/Disconnect.h"
#include "Zentu/SkinEngine/ConnectCommands.h"
#include "Zentu/SkinEngine/ModelFactory.h"
#include "Zentu/SkinEngine/PlaceholderConnectCommands.h"
#include "Zentu/SkinEngine/SkinUIData.h"

#include <memory>
#include <string>
#include <vector>

namespace Zentu {
namespace Containers {
class IConstNamedAttributes;
}
namespace DataModel {
namespace Controls {
class CParamViewerConfig;
}
} // namespace DataModel

namespace SkinEngine {

// Connects target to the object of its kind named by the identifier when run; false (the lookup
// has logged why) when there is none.
template <class T>
class TBindObjectCommand : public TConnectCommandBase<T>
{
public:
  TBindObjectCommand(ISkinDynamicObjectsDictionary* lookup, Core::TIConnect<T>& target, const char* id)
    : TConnectCommandBase<T>(lookup, id), m_target(target)
  {
  }

  bool Execute() override
  {
    T* resolved = this->Resolve();
    if (resolved == nullptr)
      return false;
    m_target.Connect(*resolved);
    return true;
  }

private:
  Core::TIConnect<T>& m_target;
};

// Commands that put a widget's placeholders back, not yet the skin UI's.
using CHeldCommands = std::vector<std::unique_ptr<Core::ICommand>>;

// The binding attributes of the element kinds. prefix is "", "x_", "y_" or "z_".
class CSkinBindings
{
public:
  // None is owned; all outlive the bindings. held receives the placeholder commands.
  CSkinBindings(CSkinModelFactory& factory, ISkinUI& skin, CHeldCommands& held)
    : m_factory(factory), m_skin(skin), m_held(held)
  {
  }

  // prefix + param_id.
  void WritableParam(Core::TIConnect<ICaptureParam>& target, const Containers::IConstNamedAttributes& attributes,
                     const char* prefix = "");
  // param_id.
  void ReadOnlyParam(Core::TIConnect<IConstCaptureParam>& target, const Containers::IConstNamedAttributes& attributes);
  // prefix + curve_id.
  void Curve(Core::TIConnect<IConstCaptureCurve>& target, const Containers::IConstNamedAttributes& attributes,
             const char* prefix = "");
  // surface_id.
  void Surface(Core::TIConnect<IConstCaptureSurface>& target, const Containers::IConstNamedAttributes& attributes);
  // prefix + param_info_id.
  void ParamInfo(Core::TIConnect<DataModel::Objects::IConstParamInfo>& target,
                 const Containers::IConstNamedAttributes& attributes, const char* prefix = "");
  // prefix + param_info_id, followed by a viewer configuration through a connection the skin
  // model owns.
  void ConfigParamInfo(DataModel::Controls::CParamViewerConfig& config,
                       const Containers::IConstNamedAttributes& attributes, const char* prefix = "");
  // string_id, read only or writable.
  void String(Core::TIConnect<IConstCaptureString>& target, const Containers::IConstNamedAttributes& attributes);
  void WritableString(Core::TIConnect<ICaptureString>& target, const Containers::IConstNamedAttributes& attributes);
  // action, or action_id when action is absent (an empty action is used as it is).
  void Action(Core::TIConnect<DataModel::Objects::IConstAction>& target,
              const Containers::IConstNamedAttributes& attributes);

private:
  // Queues the connection of target to the object named id (null: none, which the linking pass
  // reports like an unknown one) and holds the command that puts the placeholder back.
  template <class T>
  void Bind(Core::TIConnect<T>& target, const char* id)
  {
    m_factory.GetObjectLinks().push_back(
        std::make_unique<TBindObjectCommand<T>>(&m_factory.GetLookup(), target, id));
    std::unique_ptr<Core::ICommand> placeholder(CreatePlaceholderConnectCommand<T>(target, m_skin.GetModel()));
    m_held.push_back(std::move(placeholder));
  }

  CSkinModelFactory& m_factory;
  ISkinUI& m_skin;
  CHeldCommands& m_held;
};

} // namespace SkinEngine
} // namespace Zentu
