/*
 * Gates a command behind an enabled flag and reports flips of that flag.
 */
#include "Zentu/DataModel/Objects/Action.h"

namespace Zentu {
namespace DataModel {
namespace Objects {

CAction::CAction(Core::ICommand* command, bool owned) : m_command(command, owned) {}

void CAction::Execute()
{
  if (m_enabled && m_command.Get() != nullptr)
    m_command->Execute();
}

void CAction::Enable(bool enabled)
{
  if (enabled == m_enabled)
    return;
  // Set first, so that listeners reading IsEnabled see the new state.
  m_enabled = enabled;
  m_events.Notify();
}

} // namespace Objects
} // namespace DataModel
} // namespace Zentu
