#pragma once

// Commands that connect a widget to the model's placeholder object of its kind, made by the skin
// UI builder for every widget it binds by identifier: executing one calls Connect of the widget
// with the placeholder. The widget and the model must outlive the command; it owns neither.

#include "Zentu/Core/Command.h"
#include "Zentu/Core/Disconnect.h"
#include "Zentu/SkinEngine/SkinModel.h"

namespace Zentu {
namespace SkinEngine {

template <class T>
using TPlaceholderConnectCommand = Core::TArgCommandWrapper<Core::TArgCommand<Core::TIConnect<T>, T&>>;

// A new command (the caller owns it) that connects target to placeholder.
template <class T>
Core::ICommand* CreatePlaceholderConnectCommand(Core::TIConnect<T>& target, T& placeholder)
{
  return new TPlaceholderConnectCommand<T>(
      Core::TArgCommand<Core::TIConnect<T>, T&>(&target, &Core::TIConnect<T>::Connect), placeholder);
}

// The placeholder of T's kind in model.
inline ICaptureParam& GetPlaceholder(ISkinModel& model, const ICaptureParam*)
{
  return model.GetMissingParam();
}
inline IConstCaptureParam& GetPlaceholder(ISkinModel& model, const IConstCaptureParam*)
{
  return model.GetMissingParam();
}
inline IConstCaptureCurve& GetPlaceholder(ISkinModel& model, const IConstCaptureCurve*)
{
  return model.GetMissingCurve();
}
inline ICaptureString& GetPlaceholder(ISkinModel& model, const ICaptureString*)
{
  return model.GetMissingString();
}
inline IConstCaptureString& GetPlaceholder(ISkinModel& model, const IConstCaptureString*)
{
  return model.GetMissingString();
}
inline IConstCaptureSurface& GetPlaceholder(ISkinModel& model, const IConstCaptureSurface*)
{
  return model.GetMissingSurface();
}
inline DataModel::Objects::IConstParamInfo& GetPlaceholder(ISkinModel& model,
                                                           const DataModel::Objects::IConstParamInfo*)
{
  return model.GetMissingParam().GetInfo();
}
inline DataModel::Objects::IConstAction& GetPlaceholder(ISkinModel& model, const DataModel::Objects::IConstAction*)
{
  return model.GetMissingAction();
}

// Connects target to the model's placeholder of kind T when executed.
template <class T>
Core::ICommand* CreatePlaceholderConnectCommand(Core::TIConnect<T>& target, ISkinModel& model)
{
  return CreatePlaceholderConnectCommand<T>(target, GetPlaceholder(model, static_cast<const T*>(nullptr)));
}

} // namespace SkinEngine
} // namespace Zentu
