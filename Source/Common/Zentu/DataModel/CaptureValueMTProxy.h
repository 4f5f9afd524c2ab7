#pragma once

// Thread-safe proxies of parameters and strings: the owner side stores the source's changes in
// a pending holder and queues one update; the reader side compares it with its current holder
// (see MTProxy.h).

#include "Zentu/DataModel/MTProxy.h"
#include "Zentu/DataModel/Objects/ValueHolders.h"

#include <atomic>

namespace Zentu {
namespace DataModel {

// C: TIConstCaptureObject<V, Info>; V: float or char const*; Holder: CParamFloatValueHolder or
// CStringValueHolder.
template <class C, class Info, class V, class Holder>
class TConstCaptureValueMTProxy : public TMTProxyBase<C>
{
public:
  // Waits until the owner side has attached to the source and handed over its value.
  TConstCaptureValueMTProxy(C& source, System::IThreadInvoker& readerInvoker, System::IThreadInvoker& ownerInvoker)
    : TConstCaptureValueMTProxy(source, readerInvoker, ownerInvoker, Detail::ConnectLater{})
  {
    Connect();
  }
  ~TConstCaptureValueMTProxy() override { this->Disconnect(); }

  // The reader side's value; a string is never null (the empty text for none).
  V GetValue() const override { return m_current.Get(); }

  // Takes the pending value and notifies when it differs from the current one (a NaN never
  // equals).
  void UpdateValue() override
  {
    // Cleared before the pending value is read: a change stored meanwhile queues again.
    m_updateQueued.store(false);
    Snapshot const pending = m_pending.Load();
    if (!Holder::Differ(pending, m_current.Load()))
      return;
    m_current.Store(pending);
    this->NotifyValueChanged();
  }

protected:
  using Snapshot = typename Holder::Snapshot;
  TConstCaptureValueMTProxy(C& source, System::IThreadInvoker& readerInvoker, System::IThreadInvoker& ownerInvoker,
                            Detail::ConnectLater)
    : TMTProxyBase<C>(source, readerInvoker, ownerInvoker)
  {
  }

  void Connect()
  {
    Detail::InvokeSync(this->OwnerInvoker(), [this] { ConnectSource(); });
    this->AnnounceInitialCapture();
  }

  Snapshot CurrentSnapshot() const { return m_current.Load(); }
  void StoreCurrent(Snapshot const& value) { m_current.Store(value); }

private:
  // Owner side.
  void ConnectSource()
  {
    using Self = TConstCaptureValueMTProxy;
    this->AttachListeners(new Core::TCommand<Self>(this, &Self::OnSourceValueChanged));
    Snapshot const value = Holder::ToSnapshot(static_cast<C const&>(this->Source()).GetValue());
    m_current.Store(value);
    m_pending.Store(value);
  }
  void OnSourceValueChanged()
  {
    m_pending.Store(static_cast<C const&>(this->Source()).GetValue());
    // One update queued at a time; it reads the latest pending value.
    if (!m_updateQueued.exchange(true))
      this->QueueOnReader(&TConstCaptureValueMTProxy::UpdateValue);
  }

  Holder m_current; // reader side
  Holder m_pending; // written by the owner side, read by the reader side
  std::atomic<bool> m_updateQueued{false};
};

// W: TICaptureObject<V, Info>.
template <class W, class C, class Info, class V, class Holder>
class TCaptureValueMTProxy : public TConstCaptureValueMTProxy<C, Info, V, Holder>,
                             public virtual TICaptureObjectProxy<C, W>
{
  using Base = TConstCaptureValueMTProxy<C, Info, V, Holder>;
  using Snapshot = typename Holder::Snapshot;

public:
  TCaptureValueMTProxy(W& source, System::IThreadInvoker& readerInvoker, System::IThreadInvoker& ownerInvoker)
    : Base(source, readerInvoker, ownerInvoker, Detail::ConnectLater{}), m_writableSource(&source)
  {
    this->Connect();
  }
  ~TCaptureValueMTProxy() override { this->Disconnect(); }

  // Forwards the value and waits; then shows what the source stored (a parameter clamps to
  // its range) and notifies once when that differs from what the proxy showed before. A
  // string given null counts as the empty text.
  void SetValue(V value) override
  {
    Snapshot const before = this->CurrentSnapshot();
    Snapshot const written = Holder::ToSnapshot(value);
    // Shown at once, so that the owner side's change comes back as no difference.
    this->StoreCurrent(written);
    Snapshot stored = written;
    W* writable = m_writableSource;
    bool const ran = Detail::InvokeSync(this->OwnerInvoker(), [writable, value, &stored] {
      writable->SetValue(value);
      stored = Holder::ToSnapshot(static_cast<C const*>(writable)->GetValue());
    });
    if (!ran)
      stored = written; // the source was not reached: keep what was written
    this->StoreCurrent(stored);
    if (Holder::Differ(stored, before))
      this->NotifyValueChanged();
  }
  void Capture() override { this->CaptureSource(*m_writableSource); }
  void Release() override { this->ReleaseSource(*m_writableSource); }

private:
  W* m_writableSource;
};

} // namespace DataModel
} // namespace Zentu
