#pragma once

// Thread-safe proxies of curves and surfaces: the reader side keeps its own clone of the
// function; the owner side hands over clones of the source's changes (see MTProxy.h).

#include "Zentu/Core/Lock.h"
#include "Zentu/Core/Value.h"
#include "Zentu/DataModel/MTProxy.h"
#include "Zentu/Math/Function.h"
#include "Zentu/System/CriticalSection.h"

#include <memory>

namespace Zentu {
namespace DataModel {

// C: TIConstCaptureObject<F const&, Info>; F: IFunction or IBinaryFunction.
template <class C, class Info, class F>
class TConstObjectMTProxy : public TMTProxyBase<C>
{
public:
  // Waits until the owner side has attached to the source and handed over its value.
  TConstObjectMTProxy(C& source, System::IThreadInvoker& readerInvoker, System::IThreadInvoker& ownerInvoker)
    : TConstObjectMTProxy(source, readerInvoker, ownerInvoker, Detail::ConnectLater{})
  {
    Connect();
  }
  ~TConstObjectMTProxy() override { this->Disconnect(); }

  // The reader side's clone; the kind's default function when the owner side never ran.
  F const& GetValue() const override { return *m_current; }

  // Takes the clone handed over by the owner side, if any, and notifies (without comparing).
  void UpdateValue() override
  {
    std::unique_ptr<F const> taken;
    {
      Core::CAutoLock guard(m_lock);
      taken = std::move(m_pending);
    }
    if (!taken)
      return;
    m_current.swap(taken);
    this->NotifyValueChanged();
  }

protected:
  TConstObjectMTProxy(C& source, System::IThreadInvoker& readerInvoker, System::IThreadInvoker& ownerInvoker,
                      Detail::ConnectLater)
    : TMTProxyBase<C>(source, readerInvoker, ownerInvoker),
      m_current(Math::CreateDefaultValue(static_cast<F const*>(nullptr)))
  {
  }

  void Connect()
  {
    Detail::InvokeSync(this->OwnerInvoker(), [this] { ConnectSource(); });
    this->AnnounceInitialCapture();
  }

  // Reader side: the new current clone, at once and without notifying.
  void ReplaceCurrent(F const* clone) { m_current.reset(clone); }
  std::unique_ptr<F const> TakeCurrent() { return std::move(m_current); }

private:
  // Owner side.
  void ConnectSource()
  {
    using Self = TConstObjectMTProxy;
    this->AttachListeners(new Core::TCommand<Self>(this, &Self::OnSourceValueChanged));
    m_current.reset(static_cast<C const&>(this->Source()).GetValue().Clone());
  }
  void OnSourceValueChanged()
  {
    std::unique_ptr<F const> clone(static_cast<C const&>(this->Source()).GetValue().Clone());
    bool wasEmpty;
    {
      Core::CAutoLock guard(m_lock);
      wasEmpty = !m_pending;
      m_pending.swap(clone);
    }
    // Several changes before the reader side runs queue one update and leave the latest.
    if (wasEmpty)
      this->QueueOnReader(&TConstObjectMTProxy::UpdateValue);
  }

  System::CCriticalSection m_lock;    // guards m_pending
  std::unique_ptr<F const> m_current; // reader side
  std::unique_ptr<F const> m_pending; // shared, under m_lock
};

// W: TICaptureObject<F const&, Info>.
template <class W, class C, class Info, class F>
class TObjectMTProxy : public TConstObjectMTProxy<C, Info, F>, public virtual TICaptureObjectProxy<C, W>
{
  using Base = TConstObjectMTProxy<C, Info, F>;

public:
  TObjectMTProxy(W& source, System::IThreadInvoker& readerInvoker, System::IThreadInvoker& ownerInvoker)
    : Base(source, readerInvoker, ownerInvoker, Detail::ConnectLater{}), m_writableSource(&source)
  {
    this->Connect();
  }
  ~TObjectMTProxy() override { this->Disconnect(); }

  // GetValue returns a clone of the function at once; the source gets the caller's function
  // while this waits; listeners hear of it when the source's change comes back. The old
  // clone is freed only afterwards, so the proxy's own current function may be passed.
  void SetValue(F const& function) override
  {
    std::unique_ptr<F const> old = this->TakeCurrent();
    this->ReplaceCurrent(function.Clone());
    W* writable = m_writableSource;
    Detail::InvokeSync(this->OwnerInvoker(), [writable, &function] { writable->SetValue(function); });
  }
  void Capture() override { this->CaptureSource(*m_writableSource); }
  void Release() override { this->ReleaseSource(*m_writableSource); }

private:
  W* m_writableSource;
};

} // namespace DataModel
} // namespace Zentu
