/*
 * Keeps the last controller message in separate atomics and turns each accepted change into one
 * serial step followed by one notification. The field writes are relaxed, so they must come before
 * Count, whose release on the serial publishes them to a reader that loads it with acquire.
 */
#include "Zentu/Audio/Plugin/MIDICCMessage.h"

namespace Zentu::Audio::Plugin {

bool CMIDICCMessage::Store(std::atomic<int>& field, int value)
{
  if (field.load(std::memory_order_relaxed) == value)
    return false;
  field.store(value, std::memory_order_relaxed);
  return true;
}

void CMIDICCMessage::Count()
{
  // After the values: a reader that sees the new serial sees them.
  m_serial.fetch_add(1, std::memory_order_acq_rel);
  m_events.Notify();
}

void CMIDICCMessage::SetChannel(int channel)
{
  if (Store(m_channel, channel))
    Count();
}

void CMIDICCMessage::SetController(int controller)
{
  if (Store(m_controller, controller))
    Count();
}

void CMIDICCMessage::SetValue(int value)
{
  if (Store(m_value, value))
    Count();
}

void CMIDICCMessage::Set(const IConstMIDICCMessage& other, bool force)
{
  const int channel = other.GetChannel();
  const int controller = other.GetController();
  const int value = other.GetValue();
  bool changed = Store(m_channel, channel);
  // Store stands left of the || so that it runs even when an earlier field has already changed.
  changed = Store(m_controller, controller) || changed;
  changed = Store(m_value, value) || changed;
  if (changed || force)
    Count();
}

} // namespace Zentu::Audio::Plugin
