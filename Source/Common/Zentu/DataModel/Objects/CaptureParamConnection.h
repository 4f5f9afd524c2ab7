#pragma once

#include "Zentu/Core/Command.h"
#include "Zentu/Core/Enable.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/DataModel/LinkInterfaces.h"
#include "Zentu/DataModel/Objects/LinkEndTypes.h"

namespace Zentu {
namespace DataModel {
namespace Objects {

// Keeps two parameters, A and B, in step both ways. A change of A is mapped onto B through the
// response function (optionally between the normalised ranges, optionally mirrored), as a
// value (normal mode) or as a change (diff mode); a change of B is mapped back onto A through
// the exact inverse of that mapping (the inverse response function, with the mirroring undone
// first), so an echo does not move A. Gestures on either side are mirrored on the other.
// With the constraint on, a parameter that clamps the value it is given pulls the other back.
// Every exchange is limited to one step and one echo.
//
// Threads and lifetime: one thread, no lock. A and B are not owned; they must outlive the
// connection or be detached first (SetParamA / SetParamB with null, or Disconnect). A listener
// of A or B may disable or disconnect the connection during an exchange, not destroy it.
class CCaptureParamConnection : public virtual Core::IEnable,
                                public virtual IReverse,
                                public virtual IDisconnectAndPause
{
public:
  CCaptureParamConnection();
  ~CCaptureParamConnection() override;
  CCaptureParamConnection(CCaptureParamConnection const&) = delete;
  CCaptureParamConnection& operator=(CCaptureParamConnection const&) = delete;

  // Moving an end re-enables an enabled connection: B follows A at once.
  void SetParamA(ICaptureParam* a);
  void SetParamB(ICaptureParam* b);
  ICaptureParam* GetParamA() const { return m_a; }
  ICaptureParam* GetParamB() const { return m_b; }

  // A response-curve code (linear for unknown codes).
  void SetResponseCurve(int code);
  void SetMode(bool diff);
  bool GetMode() const { return m_diff; }
  void SetNormalized(bool normalized);
  bool IsNormalized() const { return m_normalized; }
  void SetConstraint(bool constraint) { m_constraint = constraint; }
  bool HasConstraint() const { return m_constraint; }

  void SetReversed(bool reversed) override;
  bool IsReversed() const override { return m_reversed; }
  Core::CEventProvider& GetReverseEvents() override { return m_reverseEvents; }

  bool IsEnabled() const override { return m_enabled; }
  Core::IEventProvider& GetEnableEvents() override { return m_enableEvents; }
  void Enable(bool enabled) override { SetEnabled(enabled); }
  void SetEnabled(bool enabled);

  // While paused gestures are still mirrored but values are not exchanged; resuming syncs B
  // to A (and notifies the enable events off, then on).
  void SetPaused(bool paused) override;
  bool IsPaused() const { return m_paused; }
  // Unhooks and forgets both ends; the enabled flag keeps its value.
  void Disconnect() override;

  // B's value for an A value x, and A's value for a B value y (not clamped).
  float MapAToB(float x) const;
  float MapBToA(float y) const;

protected:
  virtual void OnACaptured();
  virtual void SyncAToB();
  virtual void OnAReleased();
  virtual void OnBCaptured();
  virtual void SyncBToA();
  virtual void OnBReleased();

private:
  struct SListeners
  {
    Core::ICommand* value = nullptr;
    Core::ICommand* capture = nullptr;
    Core::ICommand* release = nullptr;
  };

  void Hook(ICaptureParam& param, SListeners& listeners, void (CCaptureParamConnection::*onValue)(),
            void (CCaptureParamConnection::*onCapture)(), void (CCaptureParamConnection::*onRelease)());
  static void Unhook(ICaptureParam* param, SListeners& listeners);
  void Sync(ICaptureParam* s, ICaptureParam* d, float last);
  float MapValue(ICaptureParam const& s, ICaptureParam const& d, float x) const;
  void StoreLastValues();

  ICaptureParam* m_a = nullptr;
  ICaptureParam* m_b = nullptr;
  SListeners m_aListeners;
  SListeners m_bListeners;
  bool m_enabled = false;
  Math::IFunction const* m_response;
  Math::IFunction const* m_inverse;
  bool m_reversed = false;
  Core::CEventProvider m_reverseEvents;
  bool m_normalized = false;
  bool m_constraint = false;
  int m_depth = 0;
  bool m_diff = false;
  float m_lastA = 0.0f;
  float m_lastB = 0.0f;
  Core::CEventProvider m_enableEvents;
  bool m_paused = false;
  bool m_aHeld = false;
  bool m_bHeld = false;
};

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
