#include "Zentu/SkinEngine/ConnectCommands.h"

#include "Zentu/SkinEngine/SkinCollection.h"
#include "Zentu/System/Shell.h"

namespace Zentu {
namespace SkinEngine {

void ClearCommandList(CConnectCommandList& commands)
{
    commands.clear();
}

bool RunCommandList(CConnectCommandList& commands)
{
    bool result = true;
    while (!commands.empty())
    {
        // Taken out before it runs, so a command that queues more cannot disturb the walk.
        std::unique_ptr<IConnectCommand> command = std::move(commands.front());
        commands.pop_front();
        if (command == nullptr || !command->Execute())
            result = false;
    }
    return result;
}

CCollectionCountCommand* CreateCollectionCountCommand(CSkinCollection& collection, int count)
{
    using CountCommand = Core::TArgCommand<CSkinCollection, int>;
    return new CCollectionCountCommand(CountCommand(&collection, &CSkinCollection::SetCount), count);
}

} // namespace SkinEngine
} // namespace Zentu

CEventConnector::CEventConnector(Zentu::Core::IEventProvider& provider, Zentu::Core::ICommand& listener)
    : m_provider(&provider), m_listener(&listener)
{
    m_provider->AddListener(*m_listener);
}

void CEventConnector::Disconnect()
{
    if (m_provider != nullptr && m_listener != nullptr)
        m_provider->RemoveListener(m_listener);
    m_provider = nullptr;
}

void COpenUrlFunctionWrapperCommand::Execute()
{
    if (m_url == nullptr)
        return;
    const char* text = m_url->GetValue();
    if (text != nullptr && *text != '\0')
        Zentu::System::OpenDocument(text);
}
