#pragma once

#include "Zentu/Core/EventProvider.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace Zentu {
namespace DataModel {

// An event provider for objects whose events are fired on one thread (the thread that
// publishes the plug-in's outputs) while other threads attach and detach listeners (the timer
// proxies, on the editor's timer thread).
//
// Threads: Notify may run on any thread, on several at once, and never blocks: no lock, no
// wait, no allocation; it runs the listeners of an immutable snapshot of the list. AddListener
// and RemoveListener may run on any thread; they publish a new snapshot and, to free the old
// one, wait until every Notify that may still read it has returned. So once RemoveListener
// returns, the removed listener is not running on another thread and will not run again, and
// its owner may delete it.
// Re-entrancy: a listener may add or remove listeners of the provider that is notifying it;
// the change applies to later notifications (the running pass keeps its snapshot), and what it
// frees is kept until a later change or the provider's destruction.
// Listeners are never owned. A listener may run on several notifying threads at once.
// The provider must not be destroyed while another thread uses it.
class CSnapshotEventProvider : public virtual Core::IEventProvider, public virtual Core::INotify
{
public:
  CSnapshotEventProvider();
  ~CSnapshotEventProvider() override;
  CSnapshotEventProvider(CSnapshotEventProvider const&) = delete;
  CSnapshotEventProvider& operator=(CSnapshotEventProvider const&) = delete;

  void AddListener(Core::ICommand& listener) override;
  void AddListener(Core::ICommand* listener) override;
  void RemoveListener(Core::ICommand* listener) override;
  using Core::IEventProvider::RemoveListener;
  void RemoveAndDestroyListener(Core::ICommand*& listener, bool destroy) override;
  void Notify() override;
  // The listeners attached now (any thread, no wait).
  int GetListenerCount() const { return m_listenerCount.load(std::memory_order_relaxed); }

private:
  using CSnapshot = std::vector<Core::ICommand*>;
  // Something a writer replaced, freed once every reader of its epoch has left.
  struct CRetired
  {
    CSnapshot* snapshot;
    Core::ICommand* listener; // a destroyed listener, or null
    unsigned epoch;
  };

  // Under m_writeLock: a copy of the current list, in the spare one when there is one.
  CSnapshot* CopyCurrent();
  // Under m_writeLock: publishes the edited list and retires the old one.
  void Swap(CSnapshot* fresh, Core::ICommand* destroyed);
  // Unless called from a notification of this provider on this thread: waits until the
  // readers that may still use what was retired have left, then frees it.
  void AwaitReadersAndFree();
  bool IsNotifyingOnThisThread() const;
  void FreeRetired(bool all);

  std::atomic<CSnapshot*> m_snapshot;
  std::atomic<int> m_listenerCount{0};
  // Readers register in the counter of the epoch's parity; a grace period flips the epoch and
  // waits for the old parity to drain. Grace periods run one at a time (m_graceLock), so when
  // one ends every reader of that epoch or an earlier one has left.
  std::atomic<unsigned> m_epoch{0};
  std::atomic<int> m_readers[2];
  // Held briefly by every writer, never while waiting: a listener may take it.
  std::mutex m_writeLock;
  // Held while a grace period waits; never taken inside a notification of this provider.
  std::mutex m_graceLock;
  // Under m_writeLock, both kept large enough by AddListener that a removal allocates nothing:
  // listeners go in destructors. A retired list, once freed, becomes the spare.
  std::vector<CRetired> m_retired;
  CSnapshot* m_spare = nullptr;
  unsigned m_drainedEpochs = 0;    // under m_writeLock: epochs below it have no reader left
};

} // namespace DataModel
} // namespace Zentu
