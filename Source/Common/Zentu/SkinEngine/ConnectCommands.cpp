/*
 * Drains queues of deferred connections, ties a listener to an event source, and opens web
 * addresses held in a string object. RunCommandList takes ownership of one command at a time, so
 * the list is empty when it returns. The URL command reads its text only at Execute and filters it
 * through IsWebAddress before the shell service sees it; refusals and failed openings both end in
 * Report.
 */
#include "Zentu/SkinEngine/ConnectCommands.h"

#include "Zentu/Core/MessageLog.h"
#include "Zentu/SkinEngine/SkinCollection.h"
#include "Zentu/System/Shell.h"

#include <cstdio>
#include <cstring>
#include <string>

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
    // A null entry counts as a failure but does not end the loop: for success, null, success the
    // result is false and both real commands have run.
    if (command == nullptr || !command->Execute())
      result = false;
  }
  return result;
}

CCollectionCountCommand* CreateCollectionCountCommand(CSkinCollection& collection, int count)
{
  using CountCommand = Core::TArgCommand<CSkinCollection, int>;
  // The caller owns the returned command.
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
  // With the provider cleared, a second Disconnect does nothing.
  m_provider = nullptr;
}

bool COpenUrlFunctionWrapperCommand::IsWebAddress(const char* text)
{
  if (text == nullptr)
    return false;
  std::size_t prefix = 0;
  if (std::strncmp(text, "https://", 8) == 0)
    prefix = 8;
  else if (std::strncmp(text, "http://", 7) == 0)
    prefix = 7;
  else
    return false;
  if (text[prefix] == '\0' || text[prefix] == '-')
    return false;
  // Characters that mean something to a shell or a launcher are refused even where URLs allow them.
  static const char kPlain[] = "-._~:/?#[]@!&*+,;=%";
  for (const char* c = text + prefix; *c != '\0'; ++c)
  {
    // Bytes above 127 fall in none of the three ranges and are absent from kPlain, so non-ASCII
    // text is refused.
    const unsigned char u = static_cast<unsigned char>(*c);
    const bool alnum = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9');
    if (!alnum && std::strchr(kPlain, *c) == nullptr)
      return false;
  }
  return true;
}

void COpenUrlFunctionWrapperCommand::Report(const char* url, const char* reason) const
{
  const std::string text = std::string(url) + reason;
  Zentu::Core::IMessageLog* log = m_logSource != nullptr ? m_logSource->GetMessageLog() : nullptr;
  if (log != nullptr)
    log->Log(Zentu::Core::IMessageLog::kError, text.c_str(), 0);
  else
    std::fprintf(stderr, "%s\n", text.c_str());
}

void COpenUrlFunctionWrapperCommand::Execute()
{
  if (m_url == nullptr)
    return;
  const char* text = m_url->GetValue();
  if (text == nullptr || *text == '\0')
    return;
  if (!IsWebAddress(text))
  {
    Report(text, ": refused, only http and https addresses are opened.");
    return;
  }
  if (!Zentu::System::OpenDocument(text))
    Report(text, ": could not be opened.");
}
