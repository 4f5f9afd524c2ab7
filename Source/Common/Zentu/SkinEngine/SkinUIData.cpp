#include "Zentu/SkinEngine/SkinUIData.h"

#include "Zentu/GUI/LightWidgetInterface.h"
#include "Zentu/Graphics/PrivateFontStore.h"

#include <algorithm>
#include <new>

namespace Zentu {
namespace SkinEngine {

CGUISkinData::CGUISkinData(System::ITimerProvider* timerProvider, System::IThreadInvoker* threadInvoker,
                           Core::IMessageLog* log)
  : m_model(timerProvider, threadInvoker, log)
{
}

CGUISkinData::~CGUISkinData()
{
  Clear();
}

void CGUISkinData::AddFontFile(const char* path)
{
  m_fontFiles.emplace_back(path);
}

void CGUISkinData::AddNativeWidget(GUI::IWidget* widget)
{
  m_nativeWidgets.push_back(widget);
}

void CGUISkinData::AddLightWidget(GUI::ILightWidget* widget)
{
  m_lightWidgets.push_back(widget);
}

void CGUISkinData::AddDisconnectCommand(Core::ICommand* command)
{
  m_disconnectCommands.emplace_back(command);
}

void CGUISkinData::AddCapture(Core::IConstCapture* capture)
{
  m_captures.push_back(capture);
  // All or nothing: a capture whose making fails here (memory short) goes at once, and must not
  // stay listed.
  try
  {
    capture->GetCaptureEvents().AddListener(m_beginListener);
    capture->GetReleaseEvents().AddListener(m_endListener);
  }
  catch (...)
  {
    capture->GetCaptureEvents().RemoveListener(&m_beginListener);
    m_captures.pop_back();
    throw;
  }
}

void CGUISkinData::RemoveCapture(Core::IConstCapture* capture)
{
  auto found = std::find(m_captures.begin(), m_captures.end(), capture);
  if (found == m_captures.end())
    return;
  m_captures.erase(found);
  capture->GetCaptureEvents().RemoveListener(&m_beginListener);
  capture->GetReleaseEvents().RemoveListener(&m_endListener);
}

void CGUISkinData::OnCaptureBegin()
{
  if (m_captureCount++ == 0)
    m_captureBegin.Notify();
}

void CGUISkinData::OnCaptureEnd()
{
  if (m_captureCount == 0)
    return;
  if (--m_captureCount == 0)
    m_captureEnd.Notify();
}

void CGUISkinData::Disconnect()
{
  m_model.DisconnectAll();
  for (GUI::ILightWidget* widget : m_lightWidgets)
    widget->SetParent(nullptr, false);
  // A command may add no further command: the list is taken first.
  auto commands = std::move(m_disconnectCommands);
  m_disconnectCommands.clear();
  // Short of memory, a widget may fail to listen to its placeholder once it let go of its own
  // object: it then goes with the skin listening to nothing, and the others are still told.
  for (auto& command : commands)
  {
    try
    {
      command->Execute();
    }
    catch (const std::bad_alloc&)
    {
    }
  }
}

void CGUISkinData::Clear()
{
  for (Core::IConstCapture* capture : m_captures)
  {
    capture->GetCaptureEvents().RemoveListener(&m_beginListener);
    capture->GetReleaseEvents().RemoveListener(&m_endListener);
  }
  m_captures.clear();
  m_captureCount = 0;
  Disconnect();
  m_model.Clear();
  m_nativeWidgets.clear();
  m_lightWidgets.clear();
  m_rootCells.clear();
  m_rootTableRows.clear();
  // Only this skin's hold goes: another window that loaded the same file keeps the font.
  const ISkinUI* holder = this;
  for (const Core::CCharString& file : m_fontFiles)
    Graphics::CPrivateFontStore::Instance().Remove(file.GetString(), holder);
  m_fontFiles.clear();
}

} // namespace SkinEngine
} // namespace Zentu
