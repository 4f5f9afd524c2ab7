#pragma once

// The output objects through which the editor reads a filter's output curves, strings and
// surfaces: one TMTCaptureObjectFactory per output, published from the audio thread once per
// display period and read on the editor's threads.
//
// Threads: one writer at a time (the audio thread's publication, or the host thread while no
// block runs) and any number of readers. The hand-off is lock-free: each object keeps a few
// slots, each holding its own copy of a published value. The writer fills a slot that is
// neither the current one nor pinned by a reader, then makes it current; a reader pins the
// current slot only while it copies it (CreateValue), so the value it gets is its own and stays
// valid whatever is published next. Slot storage is made outside the audio thread (at
// construction and in PrepareStorage); a publication then copies into it without allocating
// for the function kinds of this framework (lookup tables, circular tables, constants and
// operations over them) and for texts within the prepared capacity. Other kinds fall back to a
// clone.
// A reader that copied or read the current slot then brings the slot the next publication will
// fill up to the current one, taking only what the source took between the two: the writer then
// copies only the samples of one period, and each sample is copied once on the audio thread
// instead of once per slot.
// The audio thread never notifies: NotifyChanges, called on the reader's timer thread, fires
// the value-changed events of the objects published since its previous call.
// Copies are made for readers only: an object is published while it has one (a listener of its
// value-changed events, or a reader registered with AddReader). Without one the publisher
// leaves the output dirty, so that the first period after a reader arrives publishes it.

#include "Zentu/Audio/Plugin/OutputObjectsInterfaces.h"
#include "Zentu/Containers/ValueVector.h"
#include "Zentu/DataModel/SnapshotEventProvider.h"
#include "Zentu/Math/Function.h"

#include <atomic>
#include <cstring>
#include <memory>
#include <thread>
#include <typeinfo>
#include <utility>
#include <vector>

namespace Zentu::Audio::Plugin {

namespace Detail {

// Copies src into dst, a clone of a function of the same kind and size, without allocating.
// False, dst untouched, when their kinds or sizes differ or the kind is not known here.
bool CopyFunctionInPlace(Math::IFunction& dst, const Math::IFunction& src);
bool CopyFunctionInPlace(Math::IBinaryFunction& dst, const Math::IBinaryFunction& src);

// Brings dst, a copy of some function, up to sibling, a later copy of the same function, so that
// the next CopyFunctionInPlace from that function copies only what it took since sibling was
// made. Without allocating; false, dst untouched, where CopyFunctionInPlace would fail.
bool FollowFunctionInPlace(Math::IFunction& dst, const Math::IFunction& sibling);
bool FollowFunctionInPlace(Math::IBinaryFunction& dst, const Math::IBinaryFunction& sibling);

// How one function is copied into another, worked out once for the pair: the copy between the
// same two objects is made at every display period, and finding the kinds of their parts again
// each time (casts through virtual bases) cost more than copying a period's samples.
struct SCopyPlan
{
  static constexpr int kMostParts = 4;

  // One part copied: false, nothing copied, when the part's sizes no longer match.
  struct SPart
  {
    bool (*copy)(void* to, const void* from) = nullptr;
    void* to = nullptr;
    const void* from = nullptr;
  };

  const void* target = nullptr; // null: no plan
  const void* source = nullptr;
  const std::type_info* kind = nullptr; // the source's
  int parts = 0;
  SPart part[kMostParts];
  // An operation's members as they were when the plan was made; the plan holds while they stay.
  const void* targetOperation = nullptr;
  const void* sourceOperation = nullptr;
  int members = 0;
  const void* targetMember[kMostParts] = {};
  const void* sourceMember[kMostParts] = {};
  // Their kinds too: a member replaced by one of another kind at the same address drops the plan.
  const std::type_info* targetKind[kMostParts] = {};
  const std::type_info* sourceKind[kMostParts] = {};
};

// CopyFunctionInPlace through plan, which it makes for the pair when it has none for them.
bool CopyFunctionInPlace(Math::IFunction& dst, const Math::IFunction& src, SCopyPlan& plan);
bool CopyFunctionInPlace(Math::IBinaryFunction& dst, const Math::IBinaryFunction& src, SCopyPlan& plan);

// How one slot holds its copy of a value of type T.
template <class T>
struct TOutputStorage;

template <class X>
struct TOutputStorage<const X&>
{
  using Held = std::unique_ptr<X>;
  using Plan = SCopyPlan;

  // A slot that holds a copy of the same kind and size already is refilled in place: an
  // instance made at its rate and then initialized at that rate makes its copies once.
  static void Prepare(Held& held, Plan& plan, const X& value) { Store(held, plan, value); }
  static void Store(Held& held, Plan& plan, const X& value)
  {
    if (held != nullptr && CopyFunctionInPlace(*held, value, plan))
      return;
    plan = Plan();
    held.reset(value.Clone());
  }
  static X* CreateCopy(const Held& held) { return held != nullptr ? held->Clone() : nullptr; }
  // Brings an idle slot's copy up to the current one's (a reader's work, not the writer's).
  static void Follow(Held& held, const Held& current)
  {
    if (held != nullptr && current != nullptr)
      FollowFunctionInPlace(*held, *current);
  }
};

template <>
struct TOutputStorage<const char*>
{
  // Room prepared for a text, so that ordinary texts are published without allocating.
  static constexpr std::size_t kPreparedCapacity = 256;

  struct Held
  {
    std::unique_ptr<char[]> text;
    std::size_t capacity = 0;
    bool null = true;
  };
  struct Plan
  {
  };

  // A text is copied whole at each publication: nothing to bring up to date beforehand.
  static void Follow(Held&, const Held&) {}

  static void Prepare(Held& held, Plan&, const char* value) { Prepare(held, value); }
  static void Store(Held& held, Plan&, const char* value) { Store(held, value); }
  static void Prepare(Held& held, const char* value)
  {
    const std::size_t size = value != nullptr ? std::strlen(value) + 1 : 0;
    const std::size_t capacity = size > kPreparedCapacity ? size : kPreparedCapacity;
    held.text.reset(new char[capacity]);
    held.capacity = capacity;
    Store(held, value);
  }
  static void Store(Held& held, const char* value)
  {
    held.null = value == nullptr;
    if (held.null)
      return;
    const std::size_t size = std::strlen(value) + 1;
    if (size > held.capacity)
    {
      held.text.reset(new char[size]);
      held.capacity = size;
    }
    std::memcpy(held.text.get(), value, size);
  }
  static char* CreateCopy(const Held& held)
  {
    if (held.null)
      return nullptr;
    const std::size_t size = std::strlen(held.text.get()) + 1;
    char* copy = new char[size];
    std::memcpy(copy, held.text.get(), size);
    return copy;
  }
  // Two null texts are equal, a null and a non-null text differ.
  static bool Equals(const Held& held, const char* value)
  {
    if (held.null || value == nullptr)
      return held.null && value == nullptr;
    return std::strcmp(held.text.get(), value) == 0;
  }
};

} // namespace Detail

template <class T, class Info>
class TMTCaptureObjectFactory : public virtual DataModel::TICaptureObjectFactory<T, Info>
{
public:
  using Storage = Detail::TOutputStorage<T>;
  using CopyType = typename Core::TIConstValueFactory<T>::CopyType;

  static constexpr int kSlots = 4;

  // info (not owned) must outlive the object; every slot gets a copy of value.
  TMTCaptureObjectFactory(Info& info, T value) : m_info(&info)
  {
    PrepareStorage(value);
    m_notified.store(m_serial.load());
  }
  TMTCaptureObjectFactory(const TMTCaptureObjectFactory&) = delete;
  TMTCaptureObjectFactory& operator=(const TMTCaptureObjectFactory&) = delete;
  ~TMTCaptureObjectFactory() override = default;

  // Writer side, outside the audio thread (no publication may run at the same time): makes
  // every slot's storage anew from value, which becomes the current value. Waits for readers
  // that are copying a slot it replaces.
  void PrepareStorage(T value)
  {
    while (m_writing.exchange(true))
      std::this_thread::yield();
    const int current = m_current.load();
    const int fresh = (current + 1) % kSlots;
    AwaitUnpinned(fresh);
    Storage::Prepare(m_slots[fresh].held, m_slots[fresh].plan, value);
    m_current.store(fresh);
    m_serial.fetch_add(1);
    for (int i = 0; i < kSlots; ++i)
    {
      if (i == fresh)
        continue;
      AwaitUnpinned(i);
      Storage::Prepare(m_slots[i].held, m_slots[i].plan, value);
    }
    m_writing.store(false);
  }

  // Writer side (the audio thread): stores value in a free slot and makes it current. False,
  // nothing published, when another write runs or every other slot is being read.
  bool Publish(T value)
  {
    if (m_writing.exchange(true))
      return false;
    const int current = m_current.load();
    bool published = false;
    for (int i = 0; i < kSlots && !published; ++i)
    {
      if (i == current || m_slots[i].pins.load() != 0)
        continue;
      Storage::Store(m_slots[i].held, m_slots[i].plan, value);
      m_current.store(i);
      m_serial.fetch_add(1);
      published = true;
    }
    m_writing.store(false);
    return published;
  }

  // Whether a publication would reach anyone (any thread, no wait).
  bool HasReaders() const
  {
    return m_readers.load(std::memory_order_relaxed) > 0 || m_valueChangedEvents.GetListenerCount() > 0;
  }
  // A reader that copies the value without listening to its changes (one RemoveReader each).
  void AddReader() { m_readers.fetch_add(1, std::memory_order_relaxed); }
  void RemoveReader() { m_readers.fetch_sub(1, std::memory_order_relaxed); }

  // Writer side: the slot that readers copy now (never written while current).
  const typename Storage::Held& GetCurrentHeld() const { return m_slots[m_current.load()].held; }

  // Reader side: fires the value-changed events when something was published since the last call.
  void NotifyIfChanged()
  {
    const unsigned serial = m_serial.load();
    if (m_notified.exchange(serial) != serial)
      m_valueChangedEvents.Notify();
  }

  // A copy of the current value that the caller owns (any thread).
  CopyType* CreateValue() const override
  {
    const int slot = PinCurrent();
    CopyType* copy = Storage::CreateCopy(m_slots[slot].held);
    m_slots[slot].pins.fetch_sub(1);
    FollowCurrent();
    return copy;
  }

  // Reader side: read(value) with the current value in place, pinned so that no publication
  // writes it meanwhile (any thread, no copy). Answers what read answers; failed when no value
  // is held.
  template <class TResult, class TRead>
  TResult ReadValue(TResult failed, TRead&& read) const
  {
    struct SUnpin
    {
      std::atomic<int>& pins;
      ~SUnpin() { pins.fetch_sub(1); }
    };
    const auto result = [&] {
      const int slot = PinCurrent();
      const SUnpin unpin{m_slots[slot].pins};
      const auto& held = m_slots[slot].held;
      return held != nullptr ? std::forward<TRead>(read)(*held) : failed;
    }();
    FollowCurrent();
    return result;
  }

  // Reader side (any thread, no wait): brings the slot that the next publication fills up to the
  // current one, once per publication. Skipped while a publication runs; that one then copies
  // as much as it would have without.
  void FollowCurrent() const
  {
    const unsigned serial = m_serial.load();
    if (m_followed.load(std::memory_order_relaxed) == serial || m_writing.exchange(true))
      return;
    // Nothing is published while the flag is held: current stays, and so does every idle slot
    // no reader pinned.
    const int current = m_current.load();
    for (int i = 0; i < kSlots; ++i)
    {
      if (i == current || m_slots[i].pins.load() != 0)
        continue;
      Storage::Follow(m_slots[i].held, m_slots[current].held);
      break;
    }
    m_followed.store(m_serial.load(), std::memory_order_relaxed);
    m_writing.store(false);
  }

  // Publishes from a thread other than the audio thread, then notifies on it.
  void SetValue(T value) override
  {
    while (!Publish(value))
      std::this_thread::yield();
    NotifyIfChanged();
  }

  const Info& GetInfo() const override { return *m_info; }
  Info& GetInfo() override { return *m_info; }

  Core::IEventProvider& GetValueChangedEvents() override { return m_valueChangedEvents; }
  Core::IEventProvider& GetCaptureEvents() override { return m_captureEvents; }
  Core::IEventProvider& GetReleaseEvents() override { return m_releaseEvents; }
  bool IsCaptured() const override { return m_captured.load(); }
  void Capture() override
  {
    if (!m_captured.exchange(true))
      m_captureEvents.Notify();
  }
  void Release() override
  {
    if (m_captured.exchange(false))
      m_releaseEvents.Notify();
  }

  // Publications so far (construction and PrepareStorage count as one each).
  unsigned GetSerial() const { return m_serial.load(); }

private:
  struct CSlot
  {
    // Written by the publication, and by a reader that brings an idle slot up to date.
    mutable typename Storage::Held held;
    typename Storage::Plan plan; // the writer's only
    mutable std::atomic<int> pins{0};
  };

  // Pins the slot that is current once the pin is in place; the caller unpins it.
  int PinCurrent() const
  {
    for (;;)
    {
      const int slot = m_current.load();
      m_slots[slot].pins.fetch_add(1);
      if (m_current.load() == slot)
        return slot;
      m_slots[slot].pins.fetch_sub(1);
    }
  }

  void AwaitUnpinned(int slot) const
  {
    while (m_slots[slot].pins.load() != 0)
      std::this_thread::yield();
  }

  CSlot m_slots[kSlots];
  std::atomic<int> m_current{0};
  std::atomic<unsigned> m_serial{0};
  std::atomic<unsigned> m_notified{0};
  // Held by whoever writes a slot: the publication, or a reader bringing an idle slot up to date.
  mutable std::atomic<bool> m_writing{false};
  // The publication whose current slot the idle one was last brought up to.
  mutable std::atomic<unsigned> m_followed{0};
  std::atomic<bool> m_captured{false};
  std::atomic<int> m_readers{0};
  Info* m_info;
  DataModel::CSnapshotEventProvider m_valueChangedEvents;
  DataModel::CSnapshotEventProvider m_captureEvents;
  DataModel::CSnapshotEventProvider m_releaseEvents;
};

// The output objects of one kind, element i for the filter's output i; the count is fixed at
// construction.
template <class T, class Info>
class TConstMTCaptureObjectFactories : public virtual IConstMTCaptureObjectFactories<T, Info>
{
public:
  using Element = TMTCaptureObjectFactory<T, Info>;
  using Face = DataModel::TIConstCaptureObjectFactory<T, Info>;

  // One object per info, each starting with a copy of the value of the same index.
  TConstMTCaptureObjectFactories(Containers::IVector<Info>& infos, const Containers::IConstValueVector<T>& values)
  {
    const int count = infos.GetCount() < values.GetCount() ? infos.GetCount() : values.GetCount();
    m_elements.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
      m_elements.push_back(std::make_unique<Element>(*infos.Get(i), values.GetValue(i)));
  }

  int GetCount() const override { return static_cast<int>(m_elements.size()); }
  const Face* Get(int index) const override { return m_elements[static_cast<std::size_t>(index)].get(); }
  Element& GetElement(int index) { return *m_elements[static_cast<std::size_t>(index)]; }
  const Element& GetElement(int index) const { return *m_elements[static_cast<std::size_t>(index)]; }

  void NotifyChanges() override
  {
    for (auto& element : m_elements)
      element->NotifyIfChanged();
  }

  // Registers (or removes) one reader with every element.
  void AddReaders()
  {
    for (auto& element : m_elements)
      element->AddReader();
  }
  void RemoveReaders()
  {
    for (auto& element : m_elements)
      element->RemoveReader();
  }

private:
  std::vector<std::unique_ptr<Element>> m_elements;
};

using CCurveOutputs = TConstMTCaptureObjectFactories<const Math::IFunction&, DataModel::Objects::IConstCurveInfo>;
using CStringOutputs = TConstMTCaptureObjectFactories<const char*, DataModel::Objects::IConstStringInfo>;
using CSurfaceOutputs =
    TConstMTCaptureObjectFactories<const Math::IBinaryFunction&, DataModel::Objects::IConstSurfaceInfo>;

} // namespace Zentu::Audio::Plugin
