#pragma once

// The last MIDI controller message an instance received. Written on the audio thread (once per
// block that carried controller data), read by the editor through a timer-polled proxy.
// The fields are atomics so that the editor's reads never tear. Each message taken counts, the
// same values again too: its serial tells a reader that one came, where the values cannot. The change event locks itself:
// the editor adds and removes its listener on its own thread while the audio thread notifies;
// the lock is held only for that, so the audio thread waits at most for one add or remove.

#include "Zentu/System/MTEventProvider.h"

#include <atomic>
#include <cstdint>

namespace Zentu::Audio::Plugin {

class IConstMIDICCMessage
{
public:
  // 1 to 16 once a message was received, 0 before.
  virtual int GetChannel() const = 0;
  // 0 to 127.
  virtual int GetController() const = 0;
  // 0 to 127.
  virtual int GetValue() const = 0;
  // Changes with every notice of the events: each message taken, and each field a setter changed
  // (0 before any; wraps around). Read before the values, it belongs to them or to an older one.
  virtual std::uint32_t GetSerial() const = 0;
  virtual Core::IEventProvider& GetEventProvider() = 0;
  virtual ~IConstMIDICCMessage() = default;
};

class IMIDICCMessage : public virtual IConstMIDICCMessage
{
public:
  // Each setter stores and notifies only when the value changes.
  virtual void SetChannel(int channel) = 0;
  virtual void SetController(int controller) = 0;
  virtual void SetValue(int value) = 0;
  // Takes the three values of other and notifies once, when any differs or when force is set:
  // then it counts as a message taken (a received one is set with force).
  virtual void Set(const IConstMIDICCMessage& other, bool force) = 0;
};

class CMIDICCMessage : public virtual IMIDICCMessage
{
public:
  CMIDICCMessage() = default;
  CMIDICCMessage(const CMIDICCMessage&) = delete;
  CMIDICCMessage& operator=(const CMIDICCMessage&) = delete;

  int GetChannel() const override { return m_channel.load(std::memory_order_relaxed); }
  int GetController() const override { return m_controller.load(std::memory_order_relaxed); }
  int GetValue() const override { return m_value.load(std::memory_order_relaxed); }
  std::uint32_t GetSerial() const override { return m_serial.load(std::memory_order_acquire); }
  Core::IEventProvider& GetEventProvider() override { return m_events; }

  void SetChannel(int channel) override;
  void SetController(int controller) override;
  void SetValue(int value) override;
  void Set(const IConstMIDICCMessage& other, bool force) override;

private:
  static bool Store(std::atomic<int>& field, int value);
  // Every notice counts in the serial.
  void Count();

  std::atomic<int> m_channel{0};
  std::atomic<int> m_controller{0};
  std::atomic<int> m_value{0};
  std::atomic<std::uint32_t> m_serial{0};
  System::CMTEventProvider m_events;
};

} // namespace Zentu::Audio::Plugin
