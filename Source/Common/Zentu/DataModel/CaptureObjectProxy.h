#pragma once

// Faces of the objects that stand for another capture object: they can be told to bring their
// value up to date; the timer-driven ones also have a period.

#include "Zentu/Core/RefreshTime.h"
#include "Zentu/DataModel/CaptureObject.h"

namespace Zentu {
namespace DataModel {

class IProxyValueUpdate
{
public:
  // Brings the proxy's value up to date from the object it stands for and notifies the
  // proxy's value listeners when it changed. Called on the proxy's reading thread.
  virtual void UpdateValue() = 0;
  virtual ~IProxyValueUpdate() = default;
};

// C is a TIConstCaptureObject instance.
template <class C>
class TIConstCaptureObjectProxy : public virtual C, public virtual IProxyValueUpdate
{
};

// W is the writable TICaptureObject matching C.
template <class C, class W>
class TICaptureObjectProxy : public virtual TIConstCaptureObjectProxy<C>, public virtual W
{
};

template <class C>
class TIConstCaptureObjectTimerProxy : public virtual TIConstCaptureObjectProxy<C>, public virtual Core::IRefreshTime
{
};

template <class C, class W>
class TICaptureObjectTimerProxy : public virtual TIConstCaptureObjectTimerProxy<C>,
                                  public virtual TICaptureObjectProxy<C, W>
{
};

} // namespace DataModel
} // namespace Zentu
