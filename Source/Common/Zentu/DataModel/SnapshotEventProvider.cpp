#include "Zentu/DataModel/SnapshotEventProvider.h"

#include <algorithm>
#include <memory>
#include <thread>

namespace Zentu {
namespace DataModel {

namespace {

// The notifications running on this thread, innermost first: a writer inside one of them
// must not wait for itself.
struct CNotifyFrame
{
  CSnapshotEventProvider const* provider;
  CNotifyFrame const* outer;
};
thread_local CNotifyFrame const* t_notifyFrames = nullptr;

} // namespace

CSnapshotEventProvider::CSnapshotEventProvider() : m_snapshot(new CSnapshot)
{
  m_readers[0].store(0);
  m_readers[1].store(0);
}

CSnapshotEventProvider::~CSnapshotEventProvider()
{
  delete m_snapshot.load();
  FreeRetired(true);
  delete m_spare;
}

void CSnapshotEventProvider::AddListener(Core::ICommand& listener)
{
  AddListener(&listener);
}

void CSnapshotEventProvider::AddListener(Core::ICommand* listener)
{
  if (listener == nullptr)
    return;
  {
    std::lock_guard<std::mutex> guard(m_writeLock);
    // Room for the retired lists of this change and of a removal, and a spare list for that
    // removal to fill.
    m_retired.reserve(m_retired.size() + 2);
    if (m_spare == nullptr)
      m_spare = new CSnapshot;
    auto fresh = std::unique_ptr<CSnapshot>(new CSnapshot(*m_snapshot.load()));
    fresh->push_back(listener);
    m_spare->reserve(fresh->size());
    Swap(fresh.release(), nullptr);
  }
  AwaitReadersAndFree();
}

void CSnapshotEventProvider::RemoveListener(Core::ICommand* listener)
{
  Core::ICommand* pointer = listener;
  RemoveAndDestroyListener(pointer, false);
}

void CSnapshotEventProvider::RemoveAndDestroyListener(Core::ICommand*& listener, bool destroy)
{
  if (listener == nullptr)
    return;
  Core::ICommand* const removed = listener;
  if (destroy)
    listener = nullptr;
  {
    std::lock_guard<std::mutex> guard(m_writeLock);
    CSnapshot* fresh = CopyCurrent();
    fresh->erase(std::remove(fresh->begin(), fresh->end(), removed), fresh->end());
    Swap(fresh, destroy ? removed : nullptr);
  }
  AwaitReadersAndFree();
}

void CSnapshotEventProvider::Notify()
{
  unsigned epoch;
  for (;;)
  {
    epoch = m_epoch.load();
    m_readers[epoch & 1u].fetch_add(1);
    if (m_epoch.load() == epoch)
      break;
    // A writer flipped the epoch in between: register under the new one.
    m_readers[epoch & 1u].fetch_sub(1);
  }
  CNotifyFrame const frame{this, t_notifyFrames};
  t_notifyFrames = &frame;
  CSnapshot const* snapshot = m_snapshot.load();
  for (Core::ICommand* listener : *snapshot)
    listener->Execute();
  t_notifyFrames = frame.outer;
  m_readers[epoch & 1u].fetch_sub(1);
}

CSnapshotEventProvider::CSnapshot* CSnapshotEventProvider::CopyCurrent()
{
  CSnapshot* fresh = m_spare != nullptr ? m_spare : new CSnapshot;
  m_spare = nullptr;
  // Within the spare's capacity the copy allocates nothing.
  try
  {
    *fresh = *m_snapshot.load();
  }
  catch (...)
  {
    m_spare = fresh;
    throw;
  }
  return fresh;
}

void CSnapshotEventProvider::Swap(CSnapshot* fresh, Core::ICommand* destroyed)
{
  CSnapshot* old = m_snapshot.exchange(fresh);
  m_listenerCount.store(static_cast<int>(fresh->size()), std::memory_order_relaxed);
  // The epoch read after the exchange: readers registered under a later epoch see fresh.
  m_retired.push_back(CRetired{old, destroyed, m_epoch.load()});
}

void CSnapshotEventProvider::AwaitReadersAndFree()
{
  if (IsNotifyingOnThisThread())
    return; // freed after a later grace period or by the destructor
  {
    std::lock_guard<std::mutex> grace(m_graceLock);
    unsigned const epoch = m_epoch.fetch_add(1);
    while (m_readers[epoch & 1u].load() != 0)
      std::this_thread::yield();
    std::lock_guard<std::mutex> guard(m_writeLock);
    m_drainedEpochs = epoch + 1;
  }
  std::lock_guard<std::mutex> guard(m_writeLock);
  FreeRetired(false);
}

bool CSnapshotEventProvider::IsNotifyingOnThisThread() const
{
  for (CNotifyFrame const* frame = t_notifyFrames; frame != nullptr; frame = frame->outer)
    if (frame->provider == this)
      return true;
  return false;
}

void CSnapshotEventProvider::FreeRetired(bool all)
{
  auto kept = m_retired.begin();
  for (CRetired& retired : m_retired)
  {
    if (all || static_cast<int>(retired.epoch - m_drainedEpochs) < 0)
    {
      if (!all && m_spare == nullptr)
        m_spare = retired.snapshot;
      else
        delete retired.snapshot;
      delete retired.listener;
    }
    else
      *kept++ = retired;
  }
  m_retired.erase(kept, m_retired.end());
}

} // namespace DataModel
} // namespace Zentu
