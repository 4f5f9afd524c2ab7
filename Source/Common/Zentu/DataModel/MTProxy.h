#pragma once

// What the thread-safe proxies (ObjectMTProxy.h, CaptureValueMTProxy.h) share: the reader-side
// events and captured state, the listeners on the owner-side source, and the hand-over of work
// between the two threads.
//
// Threads: the reader side (readerInvoker's thread) constructs and destroys the proxy and calls
// every interface operation; the owner side (ownerInvoker's thread) runs the source's
// listeners. Towards the owner side the proxy always waits (InvokeSync); towards the reader side
// it never does (InvokeAsync), so the owner side never waits for the reader side.
// Work queued for the reader side holds a lifeline, not the proxy: after the proxy is gone it
// does nothing, so proxies may be destroyed while such work is still queued.

#include "Zentu/Core/Command.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/DataModel/CaptureObjectProxy.h"
#include "Zentu/System/ThreadInvoker.h"

#include <atomic>
#include <memory>

namespace Zentu {
namespace DataModel {
namespace Detail {

// Calls a member of P on the reader side while the proxy still exists. The lifeline is read
// and cleared only on the reader side; other threads merely copy or drop the shared pointer.
template <class P>
class TReaderSideCommand : public virtual Core::ICommand
{
public:
  TReaderSideCommand(std::shared_ptr<P*> lifeline, void (P::*member)())
    : m_lifeline(std::move(lifeline)), m_member(member)
  {
  }
  void Execute() override
  {
    if (P* proxy = *m_lifeline)
      (proxy->*m_member)();
  }

private:
  std::shared_ptr<P*> m_lifeline;
  void (P::*m_member)();
};

// Runs a callable on another thread through InvokeSync, or here when that invoker discards it
// (its thread is gone, so nothing runs there any more). Returns whether the invoker ran it.
template <class F>
class TCallCommand : public virtual Core::ICommand
{
public:
  explicit TCallCommand(F const& call) : m_call(call) {}
  void Execute() override { m_call(); }

private:
  F m_call;
};

template <class F>
bool InvokeSync(System::IThreadInvoker& invoker, F const& call)
{
  return invoker.InvokeSync(new TCallCommand<F>(call), /*owned*/ true);
}

// Tag of the proxy constructors that leave Connect to the most derived one.
struct ConnectLater
{
};

} // namespace Detail

// The parts shared by the four proxy templates. C is the TIConstCaptureObject instance.
// Derived classes implement GetValue and UpdateValue, and call Connect at the end of their most
// derived constructor and Disconnect at the start of their most derived destructor, so that
// no owner-side listener runs while the object is being built or torn down.
template <class C>
class TMTProxyBase : public virtual TIConstCaptureObjectProxy<C>
{
public:
  using Info = typename C::InfoType;

  Core::IEventProvider& GetValueChangedEvents() override { return m_valueEvents; }
  Core::IEventProvider& GetCaptureEvents() override { return m_captureEvents; }
  Core::IEventProvider& GetReleaseEvents() override { return m_releaseEvents; }
  bool IsCaptured() const override { return m_captured.load(); }
  // The source's own info object, read from the reader side without a hop.
  Info const& GetInfo() const override { return static_cast<C const*>(m_source)->GetInfo(); }
  Info& GetInfo() override { return m_source->GetInfo(); }

protected:
  TMTProxyBase(C& source, System::IThreadInvoker& readerInvoker, System::IThreadInvoker& ownerInvoker)
    : m_lifeline(std::make_shared<TMTProxyBase*>(this)),
      m_readerInvoker(&readerInvoker),
      m_ownerInvoker(&ownerInvoker),
      m_source(&source)
  {
  }
  ~TMTProxyBase() override = default;
  TMTProxyBase(TMTProxyBase const&) = delete;
  TMTProxyBase& operator=(TMTProxyBase const&) = delete;

  // Owner side: attaches the three listeners (the value listener is the derived class's).
  void AttachListeners(Core::ICommand* valueListener)
  {
    m_captureListener = new Core::TCommand<TMTProxyBase>(this, &TMTProxyBase::OnSourceCaptured);
    m_source->GetCaptureEvents().AddListener(m_captureListener);
    m_releaseListener = new Core::TCommand<TMTProxyBase>(this, &TMTProxyBase::OnSourceReleased);
    m_source->GetReleaseEvents().AddListener(m_releaseListener);
    m_valueListener = valueListener;
    m_source->GetValueChangedEvents().AddListener(m_valueListener);
    bool const captured = m_source->IsCaptured();
    m_captured.store(captured);
    m_pendingCaptured.store(captured);
  }

  // Owner side: removes and deletes the listeners (those that were attached).
  void DetachListeners()
  {
    m_source->GetCaptureEvents().RemoveAndDestroyListener(m_captureListener, true);
    m_source->GetReleaseEvents().RemoveAndDestroyListener(m_releaseListener, true);
    m_source->GetValueChangedEvents().RemoveAndDestroyListener(m_valueListener, true);
  }

  // Reader side, end of construction: a source that was captured already is announced once.
  void AnnounceInitialCapture()
  {
    if (m_captured.load())
      m_captureEvents.Notify();
  }

  // Reader side, start of destruction: queued reader-side work becomes inert and the owner
  // side drops its listeners. Later calls do nothing.
  void Disconnect()
  {
    if (m_disconnected)
      return;
    m_disconnected = true;
    *m_lifeline = nullptr;
    if (!Detail::InvokeSync(*m_ownerInvoker, [this] { DetachListeners(); }))
      DetachListeners(); // the owner thread is gone: nothing runs there any more
  }

  // Queues a member of a proxy class P derived from this one on the reader side.
  template <class P>
  void QueueOnReader(void (P::*member)())
  {
    m_readerInvoker->InvokeAsync(
        new Detail::TReaderSideCommand<TMTProxyBase>(m_lifeline, static_cast<void (TMTProxyBase::*)()>(member)),
        /*owned*/ true);
  }

  // Reader side: sets the state first (so the owner-side listener finds no difference), then
  // forwards and announces a change once the source has run.
  void CaptureSource(Core::ICapture& writable)
  {
    bool const wasClear = !m_captured.exchange(true);
    Detail::InvokeSync(*m_ownerInvoker, [&writable] { writable.Capture(); });
    if (wasClear)
      m_captureEvents.Notify();
  }
  void ReleaseSource(Core::ICapture& writable)
  {
    bool const wasSet = m_captured.exchange(false);
    Detail::InvokeSync(*m_ownerInvoker, [&writable] { writable.Release(); });
    if (wasSet)
      m_releaseEvents.Notify();
  }

  void NotifyValueChanged() { m_valueEvents.Notify(); }

  System::IThreadInvoker& ReaderInvoker() { return *m_readerInvoker; }
  System::IThreadInvoker& OwnerInvoker() { return *m_ownerInvoker; }
  C& Source() { return *m_source; }
  C const& ConstSource() const { return *m_source; }

  std::shared_ptr<TMTProxyBase*> m_lifeline;

private:
  // Owner side.
  void OnSourceCaptured()
  {
    m_pendingCaptured.store(true);
    if (!m_captured.load())
      QueueUpdateCaptureState();
  }
  void OnSourceReleased()
  {
    m_pendingCaptured.store(false);
    if (m_captured.load())
      QueueUpdateCaptureState();
  }
  void QueueUpdateCaptureState()
  {
    m_readerInvoker->InvokeAsync(
        new Detail::TReaderSideCommand<TMTProxyBase>(m_lifeline, &TMTProxyBase::UpdateCaptureState),
        /*owned*/ true);
  }

  // Reader side.
  void UpdateCaptureState()
  {
    bool const pending = m_pendingCaptured.load();
    if (pending == m_captured.load())
      return;
    m_captured.store(pending);
    if (pending)
      m_captureEvents.Notify();
    else
      m_releaseEvents.Notify();
  }

  Core::CEventProvider m_valueEvents;
  Core::CEventProvider m_captureEvents;
  Core::CEventProvider m_releaseEvents;
  System::IThreadInvoker* m_readerInvoker;
  System::IThreadInvoker* m_ownerInvoker;
  std::atomic<bool> m_captured{false};
  std::atomic<bool> m_pendingCaptured{false};
  C* m_source;
  Core::ICommand* m_valueListener = nullptr;
  Core::ICommand* m_captureListener = nullptr;
  Core::ICommand* m_releaseListener = nullptr;
  bool m_disconnected = false; // reader side
};

} // namespace DataModel
} // namespace Zentu
