#pragma once

// Whether one output parameter is published to the host as automation. The flag is an atomic:
// the audio thread reads it while other threads set it. Listeners are never copied.

#include "Zentu/Containers/Vector.h"
#include "Zentu/Core/Enable.h"
#include "Zentu/CoreUtilities/DynamicCollection.h"
#include "Zentu/Serialization/Serializable.h"
#include "Zentu/System/MTEventProvider.h"

#include <atomic>

namespace Zentu::Audio::Plugin {

class IAutomationSetting : public virtual Core::IEnable
{
public:
  virtual Core::IEventProvider& GetChangeEvents() = 0;
};

class CAutomationSetting : public virtual IAutomationSetting, public virtual Serialization::ISerializable
{
public:
  // Enabled.
  CAutomationSetting() = default;
  explicit CAutomationSetting(const IAutomationSetting& other);
  CAutomationSetting(const CAutomationSetting& other);
  // Copies the flag only, notifying nobody.
  CAutomationSetting& operator=(const CAutomationSetting& other);
  CAutomationSetting& operator=(const IAutomationSetting& other);
  ~CAutomationSetting() override = default;

  bool IsEnabled() const override { return m_enabled.load(std::memory_order_relaxed); }
  Core::IEventProvider& GetEnableEvents() override { return m_enableEvents; }
  // Notifies the enable events, then the change events, when the flag changes.
  void Enable(bool enabled) override;
  Core::IEventProvider& GetChangeEvents() override { return m_changeEvents; }

  // version (1), enabled.
  bool Serialize(Serialization::IWriteDataStream& out) const override;
  // A missing "enabled" keeps the flag; false unless both keys were read.
  bool DeSerialize(const Serialization::IReadDataStream& in) override;

private:
  std::atomic<bool> m_enabled{true};
  System::CMTEventProvider m_enableEvents;
  System::CMTEventProvider m_changeEvents;
};

using CAutomationSettings = CoreUtilities::TDynamicCollection<CAutomationSetting, IAutomationSetting>;

// For every index below the smaller count, enables or disables the target element as the
// source element is (listeners of a changed target are notified).
void CopyAutomationSettings(const Containers::IConstVector<IAutomationSetting>& from,
                            Containers::IVector<IAutomationSetting>& to);

} // namespace Zentu::Audio::Plugin
