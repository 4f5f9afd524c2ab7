#pragma once

// Faces of the value wrappers: a capture object that can be detached from the object whose
// property it publishes. Creators hold, disconnect and delete wrappers through these.

#include "Zentu/Core/Disconnect.h"
#include "Zentu/DataModel/CaptureObject.h"

namespace Zentu {
namespace DataModel {

template <class V, class Info>
class TIConstCaptureObjectWrapper : public virtual TIConstCaptureObject<V, Info>, public virtual Core::IDisconnect
{
};

template <class V, class Info>
class TICaptureObjectWrapper : public virtual TIConstCaptureObjectWrapper<V, Info>,
                               public virtual TICaptureObject<V, Info>
{
};

} // namespace DataModel
} // namespace Zentu
