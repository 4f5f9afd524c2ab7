#pragma once
// A named command that skins invoke (buttons, menu items) and that can be disabled.

#include "Zentu/Core/Command.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/Core/Ownership.h"
#include "Zentu/DataModel/Objects/ActionInfo.h"
#include "Zentu/DataModel/Objects/ActionInterfaces.h"

namespace Zentu {
namespace DataModel {
namespace Objects {

// Single-threaded: lives on the editor window's thread.
class CAction : public virtual IAction
{
public:
  // The command may be null (the action then does nothing); it is deleted with the action
  // when owned. A new action is enabled.
  CAction(Core::ICommand* command, bool owned);
  ~CAction() override = default;
  CAction(CAction const&) = delete;
  CAction& operator=(CAction const&) = delete;

  const IConstActionInfo& GetInfo() const override { return m_info; }
  CActionInfo& GetInfo() { return m_info; }

  // Runs the command while enabled; a disabled action or one without a command ignores it.
  void Execute() override;

  bool IsEnabled() const override { return m_enabled; }
  Core::IEventProvider& GetEnableEvents() override { return m_events; }
  // Notifies the enable events only on a change.
  void Enable(bool enabled) override;
  void SetEnabled(bool enabled) { Enable(enabled); }

private:
  CActionInfo m_info;
  Core::TOwnership<Core::ICommand> m_command;
  Core::CEventProvider m_events;
  bool m_enabled = true;
};

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
