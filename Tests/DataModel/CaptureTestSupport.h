#pragma once
// Helpers of the capture-object, wrapper and proxy tests: event recorders, a timer provider
// ticked by hand, and a thread-safe output factory like the plug-in core's.

#include "Zentu/Core/Command.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/Core/Value.h"
#include "Zentu/DataModel/CaptureObjectFactory.h"
#include "Zentu/DataModel/SnapshotEventProvider.h"
#include "Zentu/System/TimerProvider.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace CaptureTest {

using Zentu::Core::ICommand;
using Zentu::Core::IEventProvider;

// Appends a tag to a shared log on every notification of one provider while it lives.
class CTagRecorder : public ICommand
{
public:
  CTagRecorder(IEventProvider& provider, std::vector<std::string>& log, std::string tag)
    : m_provider(provider), m_log(log), m_tag(std::move(tag))
  {
    m_provider.AddListener(this);
  }
  ~CTagRecorder() override { m_provider.RemoveListener(this); }
  CTagRecorder(CTagRecorder const&) = delete;
  CTagRecorder& operator=(CTagRecorder const&) = delete;
  void Execute() override { m_log.push_back(m_tag); }

private:
  IEventProvider& m_provider;
  std::vector<std::string>& m_log;
  std::string m_tag;
};

// Records the value, capture and release events of a capture object as "value", "capture"
// and "release".
class CCaptureEventLog
{
public:
  template <class Object>
  explicit CCaptureEventLog(Object& object)
    : m_value(object.GetValueChangedEvents(), events, "value"),
      m_capture(object.GetCaptureEvents(), events, "capture"),
      m_release(object.GetReleaseEvents(), events, "release")
  {
  }
  std::vector<std::string> Take()
  {
    std::vector<std::string> taken;
    taken.swap(events);
    return taken;
  }

  std::vector<std::string> events;

private:
  CTagRecorder m_value;
  CTagRecorder m_capture;
  CTagRecorder m_release;
};

// Runs its timers only when Tick is called; records the periods it was given.
class CManualTimerProvider : public Zentu::System::ITimerProvider
{
public:
  void AddTimer(int periodMs, ICommand* command) override
  {
    m_timers[command] = periodMs;
    ++addCount;
  }
  void RemoveTimer(ICommand*& command, bool destroy) override
  {
    if (command == nullptr)
      return;
    m_timers.erase(command);
    if (destroy)
    {
      delete command;
      command = nullptr;
    }
  }
  void Tick()
  {
    std::vector<ICommand*> commands;
    for (auto const& entry : m_timers)
      commands.push_back(entry.first);
    for (ICommand* command : commands)
      if (m_timers.count(command) != 0)
        command->Execute();
  }
  int PeriodOf(ICommand* command) const { return m_timers.at(command); }
  std::size_t Count() const { return m_timers.size(); }
  ICommand* Only() const { return m_timers.begin()->first; }

  int addCount = 0;

private:
  std::map<ICommand*, int> m_timers;
};

// A DSP output published across threads: SetValue and CreateValue take the factory's lock;
// its events are snapshot providers, fired on the writing thread without blocking it.
template <class T, class Info, class CInfo>
class TTestOutputFactory : public virtual Zentu::DataModel::TIConstCaptureObjectFactory<T, Info>
{
public:
  using CopyType = typename Zentu::Core::TIConstValueFactory<T>::CopyType;

  IEventProvider& GetValueChangedEvents() override { return m_valueEvents; }
  IEventProvider& GetCaptureEvents() override { return m_captureEvents; }
  IEventProvider& GetReleaseEvents() override { return m_releaseEvents; }
  bool IsCaptured() const override { return m_captured.load(); }
  Info const& GetInfo() const override { return m_info; }
  CInfo& GetInfo() override { return m_info; }

  CopyType* CreateValue() const override
  {
    std::lock_guard<std::mutex> guard(m_lock);
    ++createCount;
    return Copy(m_value.GetValue());
  }

  // The writer's side: store under the lock, announce after it.
  void Publish(T value)
  {
    {
      std::lock_guard<std::mutex> guard(m_lock);
      m_value.SetValue(value);
    }
    m_valueEvents.Notify();
  }
  void SetCaptured(bool captured)
  {
    m_captured.store(captured);
    if (captured)
      m_captureEvents.Notify();
    else
      m_releaseEvents.Notify();
  }

  mutable std::atomic<int> createCount{0};

private:
  template <class X>
  static X* Copy(X const& function)
  {
    return function.Clone();
  }
  static char* Copy(char const* text)
  {
    if (text == nullptr)
      return nullptr;
    auto* copy = new char[std::char_traits<char>::length(text) + 1];
    std::copy(text, text + std::char_traits<char>::length(text) + 1, copy);
    return copy;
  }

  mutable std::mutex m_lock;
  Zentu::Core::TValue<T> m_value;
  CInfo m_info;
  std::atomic<bool> m_captured{false};
  Zentu::DataModel::CSnapshotEventProvider m_valueEvents;
  Zentu::DataModel::CSnapshotEventProvider m_captureEvents;
  Zentu::DataModel::CSnapshotEventProvider m_releaseEvents;
};

} // namespace CaptureTest
