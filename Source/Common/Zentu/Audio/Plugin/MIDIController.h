#pragma once

// The MIDI control data of one plug-in instance: the input CC setting of every input parameter
// ("Bypass" is 0), the output CC setting and the automation output setting of every output
// parameter, and the last controller message received. It holds data only; the host adapter
// applies the lists on the audio thread, the editor and the instance state edit them in place.
// The lists keep their lengths for the controller's life.

#include "Zentu/Audio/Plugin/AutomationSetting.h"
#include "Zentu/Audio/Plugin/MIDICCMessage.h"
#include "Zentu/Audio/Plugin/MIDICCSetting.h"
#include "Zentu/Core/EventProvider.h"

namespace Zentu::Audio::Plugin {

class IMIDIController
{
public:
  // Each getter returns the controller's own list (never a copy).
  virtual const Containers::IVector<IMIDICCSetting>& GetInputCCSettings() const = 0;
  virtual Containers::IVector<IMIDICCSetting>& GetInputCCSettings() = 0;
  virtual const Containers::IVector<IMIDICCSetting>& GetOutputCCSettings() const = 0;
  virtual Containers::IVector<IMIDICCSetting>& GetOutputCCSettings() = 0;
  virtual const Containers::IVector<IAutomationSetting>& GetAutomationSettings() const = 0;
  virtual Containers::IVector<IAutomationSetting>& GetAutomationSettings() = 0;
  virtual IConstMIDICCMessage& GetLastMessage() = 0;
  virtual ~IMIDIController() = default;
};

class CMIDIController : public virtual IMIDIController
{
public:
  // Default settings: inputCount input CC settings, outputCount output CC and automation
  // settings (negative counts give empty lists). The last message reads 0, 0, 0.
  CMIDIController(int inputCount, int outputCount);
  ~CMIDIController() override = default;
  CMIDIController(const CMIDIController&) = delete;
  CMIDIController& operator=(const CMIDIController&) = delete;

  // No operation of the plug-in core notifies these.
  virtual Core::IEventProvider& GetControllerEvents() { return m_controllerEvents; }

  const Containers::IVector<IMIDICCSetting>& GetInputCCSettings() const override { return m_inputCCSettings; }
  Containers::IVector<IMIDICCSetting>& GetInputCCSettings() override { return m_inputCCSettings; }
  const Containers::IVector<IMIDICCSetting>& GetOutputCCSettings() const override { return m_outputCCSettings; }
  Containers::IVector<IMIDICCSetting>& GetOutputCCSettings() override { return m_outputCCSettings; }
  const Containers::IVector<IAutomationSetting>& GetAutomationSettings() const override { return m_automationSettings; }
  Containers::IVector<IAutomationSetting>& GetAutomationSettings() override { return m_automationSettings; }
  IConstMIDICCMessage& GetLastMessage() override { return m_lastMessage; }

  // The concrete lists, for the instance state's list writer and reader.
  CMIDICCSettings& GetInputCCSettingsList() { return m_inputCCSettings; }
  const CMIDICCSettings& GetInputCCSettingsList() const { return m_inputCCSettings; }
  CMIDICCSettings& GetOutputCCSettingsList() { return m_outputCCSettings; }
  const CMIDICCSettings& GetOutputCCSettingsList() const { return m_outputCCSettings; }
  CAutomationSettings& GetAutomationSettingsList() { return m_automationSettings; }
  const CAutomationSettings& GetAutomationSettingsList() const { return m_automationSettings; }

  // The writable face of the last message, for the host adapter's block start (audio thread).
  IMIDICCMessage& GetLastMessageHolder() { return m_lastMessage; }

private:
  // Declared in reverse order of destruction: events, last message, automation, output, input.
  CMIDICCSettings m_inputCCSettings;
  CMIDICCSettings m_outputCCSettings;
  CAutomationSettings m_automationSettings;
  CMIDICCMessage m_lastMessage;
  Core::CEventProvider m_controllerEvents;
};

} // namespace Zentu::Audio::Plugin
