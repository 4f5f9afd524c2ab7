/*
 * Moves an object along a list of snapshots, oldest first, with m_current marking the one in
 * force. Push serializes the object into a new snapshot built against the current one and appends
 * it. Undo and Redo first write the present state over the current snapshot, then step to its
 * neighbour and deserialize that. Availability in each direction is sampled before a change and
 * compared afterwards to decide which event fires.
 */
#include "Zentu/Serialization/HistoryManager.h"

namespace Zentu {
namespace Serialization {

// m_snapshots is declared before m_current, so its end() is already valid here.
CIncrementalHistoryManager::CIncrementalHistoryManager(ISerializable* object)
  : m_object(object), m_current(m_snapshots.end())
{
}

CIncrementalHistoryManager::~CIncrementalHistoryManager()
{
  Clear();
}

const CIncrementalMemDataObject* CIncrementalHistoryManager::GetCurrent() const
{
  return m_current == m_snapshots.end() ? nullptr : m_current->get();
}

bool CIncrementalHistoryManager::CanRedo() const
{
  return m_current != m_snapshots.end() && std::next(m_current) != m_snapshots.end();
}

bool CIncrementalHistoryManager::CanUndo() const
{
  return m_current != m_snapshots.end() && !IsOldest(m_current);
}

void CIncrementalHistoryManager::Redo()
{
  if (m_object == nullptr || !CanRedo())
    return;
  const bool wasUndo = CanUndo();
  RewriteCurrent();
  ++m_current;
  m_object->DeSerialize(**m_current); // a partial restore keeps what could be read
  if (!CanRedo())
    m_redoEvents.Notify();
  if (!wasUndo)
    m_undoEvents.Notify();
}

void CIncrementalHistoryManager::Undo()
{
  if (m_object == nullptr || !CanUndo())
    return;
  const bool wasRedo = CanRedo();
  RewriteCurrent();
  --m_current;
  m_object->DeSerialize(**m_current);
  if (!CanUndo())
    m_undoEvents.Notify();
  if (!wasRedo)
    m_redoEvents.Notify();
}

void CIncrementalHistoryManager::Push()
{
  const bool wasRedo = CanRedo();
  const bool wasUndo = CanUndo();
  if (m_object == nullptr)
    return;

  const CIncrementalMemDataObject* previous = GetCurrent();
  auto snapshot = std::make_unique<CIncrementalMemDataObject>(previous);
  m_object->Serialize(*snapshot);
  // Leaving here drops the new snapshot and keeps the redo branch. A first snapshot has no
  // previous, so it is recorded even when empty.
  if (snapshot->IsUnchanged())
    return;

  // A new state cuts off the redo branch.
  if (m_current != m_snapshots.end())
    m_snapshots.erase(std::next(m_current), m_snapshots.end());
  m_snapshots.push_back(std::move(snapshot));
  m_current = std::prev(m_snapshots.end());

  if (m_maxDepth != -1 && GetCount() > m_maxDepth)
  {
    // With a depth of 3, the fourth push drops the front one. With a depth of 0 the new snapshot
    // itself goes, and begin() of the empty list equals end().
    const bool droppingCurrent = IsOldest(m_current);
    m_snapshots.pop_front();
    if (!m_snapshots.empty())
    {
      // The new front must not keep a pointer to the snapshot just destroyed.
      m_snapshots.front()->SetPrevious(nullptr);
      m_snapshots.front()->SetUnchanged(false);
    }
    if (droppingCurrent)
      m_current = m_snapshots.begin();
  }

  if (!wasUndo && m_current != m_snapshots.end() && !IsOldest(m_current))
    m_undoEvents.Notify();
  if (wasRedo)
    m_redoEvents.Notify();
}

void CIncrementalHistoryManager::UpdateCurrent()
{
  if (m_object == nullptr)
    return;
  // At the newest snapshot a change becomes a new step; further back it is written in place, so
  // the redo branch survives.
  if (m_current == m_snapshots.end() || std::next(m_current) == m_snapshots.end())
  {
    Push();
    return;
  }
  RewriteCurrent();
}

void CIncrementalHistoryManager::TakePresentState()
{
  if (m_object == nullptr)
    return;
  if (m_current == m_snapshots.end())
  {
    Push();
    return;
  }
  RewriteCurrent();
}

void CIncrementalHistoryManager::RewriteCurrent()
{
  // The snapshots after this one hold their own references to the values they share with it.
  CIncrementalMemDataObject& current = **m_current;
  current.Clear();
  // Clear has set the flag to false, and writes can only lower it, so it is raised again before
  // serializing.
  current.SetUnchanged(current.GetPrevious() != nullptr);
  m_object->Serialize(current);
}

void CIncrementalHistoryManager::Clear()
{
  const bool wasRedo = CanRedo();
  const bool wasUndo = CanUndo();
  m_snapshots.clear();
  m_current = m_snapshots.end();
  if (wasRedo)
    m_redoEvents.Notify();
  if (wasUndo)
    m_undoEvents.Notify();
}

} // namespace Serialization
} // namespace Zentu
