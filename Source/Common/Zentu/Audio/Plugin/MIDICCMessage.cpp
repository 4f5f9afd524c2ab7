#include "Zentu/Audio/Plugin/MIDICCMessage.h"

namespace Zentu::Audio::Plugin {

bool CMIDICCMessage::Store(std::atomic<int>& field, int value)
{
  if (field.load(std::memory_order_relaxed) == value)
    return false;
  field.store(value, std::memory_order_relaxed);
  return true;
}

void CMIDICCMessage::SetChannel(int channel)
{
  if (Store(m_channel, channel))
    m_events.Notify();
}

void CMIDICCMessage::SetController(int controller)
{
  if (Store(m_controller, controller))
    m_events.Notify();
}

void CMIDICCMessage::SetValue(int value)
{
  if (Store(m_value, value))
    m_events.Notify();
}

void CMIDICCMessage::Set(const IConstMIDICCMessage& other, bool force)
{
  const int channel = other.GetChannel();
  const int controller = other.GetController();
  const int value = other.GetValue();
  bool changed = Store(m_channel, channel);
  changed = Store(m_controller, controller) || changed;
  changed = Store(m_value, value) || changed;
  if (changed || force)
    m_events.Notify();
}

} // namespace Zentu::Audio::Plugin
