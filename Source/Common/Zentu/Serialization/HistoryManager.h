#pragma once

// Undo and redo over whole-state snapshots. Push records the object's present state as a new
// CIncrementalMemDataObject built against the current one (unchanged values are shared); Undo
// and Redo restore an older or newer snapshot into the object. The undo and redo events fire
// when the availability of that direction changes. Single-threaded: the object must outlive
// the manager.
//
// The steps are those of one party (the editor); others (a host, its automation, MIDI) may change
// the object between them. Their changes are never steps of their own: TakePresentState, called
// before each step begins, and Undo and Redo before they move, give them to the snapshot in force,
// so that Undo gives back the state just before the step it undoes, whatever set it, and Redo the
// state just before that Undo.

#include "Zentu/Core/EventProvider.h"
#include "Zentu/Serialization/IncrementalMemDataObject.h"

#include <list>
#include <memory>

namespace Zentu {
namespace Serialization {

class IHistoryManager
{
public:
  virtual bool CanRedo() const = 0;
  virtual bool CanUndo() const = 0;
  virtual void Redo() = 0;
  virtual void Undo() = 0;
  virtual void Push() = 0;
  virtual void UpdateCurrent() = 0;
  virtual void Clear() = 0;
  virtual Core::IEventProvider& GetRedoEvents() = 0;
  virtual Core::IEventProvider& GetUndoEvents() = 0;
  virtual ~IHistoryManager() = default;
  // The snapshot in force takes the object's present state, without a step of its own; with none,
  // the first is recorded. Redo stays as it was.
  virtual void TakePresentState() = 0;
};

class CIncrementalHistoryManager : public virtual IHistoryManager
{
public:
  // object (not owned) may be null: then only the queries and Clear act.
  explicit CIncrementalHistoryManager(ISerializable* object);
  // Clears (with its notifications) before the providers go.
  ~CIncrementalHistoryManager() override;
  CIncrementalHistoryManager(const CIncrementalHistoryManager&) = delete;
  CIncrementalHistoryManager& operator=(const CIncrementalHistoryManager&) = delete;

  // -1 (the default) keeps every snapshot; otherwise a push beyond the depth drops the oldest.
  void SetMaxDepth(int maxDepth) { m_maxDepth = maxDepth; }
  int GetMaxDepth() const { return m_maxDepth; }
  int GetCount() const { return static_cast<int>(m_snapshots.size()); }
  // The snapshot in force, or null when there is none.
  const CIncrementalMemDataObject* GetCurrent() const;

  bool CanRedo() const override;
  bool CanUndo() const override;
  void Redo() override;
  void Undo() override;
  void Push() override;
  void UpdateCurrent() override;
  void Clear() override;
  void TakePresentState() override;
  Core::IEventProvider& GetRedoEvents() override { return m_redoEvents; }
  Core::IEventProvider& GetUndoEvents() override { return m_undoEvents; }

private:
  using Snapshots = std::list<std::unique_ptr<CIncrementalMemDataObject>>;

  bool IsOldest(Snapshots::const_iterator node) const { return node == m_snapshots.begin(); }
  // Writes the object's present state over the snapshot in force.
  void RewriteCurrent();

  ISerializable* m_object;
  Snapshots m_snapshots;
  Snapshots::iterator m_current; // m_snapshots.end() when empty
  int m_maxDepth = -1;
  Core::CEventProvider m_redoEvents;
  Core::CEventProvider m_undoEvents;
};

} // namespace Serialization
} // namespace Zentu
