#include "Lv2Ui.h"

#include "Lv2Instance.h"

#include "Platform/Win32/User32.h"

namespace WavelornLV2 {

namespace {

constexpr const char* kTitle = "Ostrel's Wavelorn";

} // namespace

CLv2Ui::CLv2Ui(const SUiHost& host) : m_host(host) {}

std::unique_ptr<CLv2Ui> CLv2Ui::Open(const SUiHost& host, std::string& error)
{
  std::unique_ptr<CLv2Ui> ui(new CLv2Ui(host));
  if (!ui->Show(error))
    return nullptr;
  return ui;
}

bool CLv2Ui::Show(std::string& error)
{
  m_screen = CUiScreen::Acquire(error);
  if (!m_screen)
    return false;
  using WavelornHost::CHostWindow;
  m_window = std::make_unique<CHostWindow>(kTitle, m_host.parent != 0 ? CHostWindow::EFrame::kBare
                                                                       : CHostWindow::EFrame::kFramed);
  if (m_window->GetWindow() == nullptr)
  {
    error = "the editor's window could not be made";
    return false;
  }
  if (m_host.parent != 0)
    m_screen->Get().Embed(m_window->GetWindow(), m_host.parent);
  const auto lock = CUiEditors::Lock();
  m_editors = CUiEditors::Of(*m_host.instance);
  if (!m_editors->Add(*this))
  {
    error = "the plug-in's editor could not be opened";
    return false;
  }
  // The X window is there for the host once this returns.
  m_screen->Get().Update();
  if (GetWidget() == 0)
  {
    error = m_host.parent != 0 ? "the host's window for the editor is gone" : "the editor's window could not be shown";
    return false;
  }
  // The host may clean the instance up when told: the editor then stays, empty, and says it is
  // closed at its first idle call.
  TellSize();
  return true;
}

CLv2Ui::~CLv2Ui()
{
  const auto lock = CUiEditors::Lock();
  if (m_editors)
  {
    m_editors->Remove(*this);
    m_editors.reset();
  }
  if (m_window)
  {
    m_window->Detach();
    m_window.reset();
  }
  // The X window goes now, before the host lets its own go.
  if (m_screen)
    m_screen->Get().Update();
}

unsigned long CLv2Ui::GetWidget() const
{
  return m_window && m_screen ? m_screen->Get().GetXWindow(m_window->GetWindow()) : 0;
}

bool CLv2Ui::Idle()
{
  const auto lock = CUiEditors::Lock();
  if (m_closed)
    return false;
  if (m_editors->GetInstance() == nullptr)
  {
    // The instance cleaned up: the window stays, painted empty, until the host cleans the editor up.
    m_window->Pump();
    m_screen->Get().Update();
    return Closed();
  }
  if (!m_window->Pump())
    return Closed();
  // The host may clean the instance up from its write or its resize.
  m_editors->TellChanges(*this);
  // The host's window destroyed takes the editor's X window with it.
  if (!m_screen->Get().Update() || GetWidget() == 0)
    return Closed();
  TellSize();
  return m_editors->GetInstance() != nullptr || Closed();
}

bool CLv2Ui::Closed()
{
  m_closed = true;
  // Another editor of the instance shows the view from now on, without waiting for the cleanup.
  m_editors->Remove(*this);
  return false;
}

bool CLv2Ui::ShowView()
{
  CLv2Instance* const instance = m_editors->GetInstance();
  return instance != nullptr && m_window->Attach(instance->GetHost().GetProcess());
}

void CLv2Ui::HideView()
{
  m_window->Detach();
}

void CLv2Ui::Write(std::int32_t control, std::int32_t value)
{
  CLv2Instance* const instance = m_editors->GetInstance();
  const int port = instance != nullptr ? instance->PortOfControl(control) : -1;
  if (port < 0 || m_host.write == nullptr)
    return;
  const float portValue = instance->PortValue(control, value);
  m_host.write(m_host.controller, static_cast<std::uint32_t>(port), sizeof(float), 0, &portValue);
}

void CLv2Ui::Touch(std::int32_t control, bool grabbed)
{
  CLv2Instance* const instance = m_editors->GetInstance();
  const int port = instance != nullptr ? instance->PortOfControl(control) : -1;
  if (port < 0 || m_host.touch == nullptr || m_host.touch->touch == nullptr)
    return;
  m_host.touch->touch(m_host.touch->handle, static_cast<std::uint32_t>(port), grabbed);
}

void CLv2Ui::TellSize()
{
  RECT client{};
  if (m_host.resize == nullptr || m_window == nullptr || !GetClientRect(m_window->GetWindow(), &client))
    return;
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  if (width == m_width && height == m_height)
    return;
  m_width = width;
  m_height = height;
  m_host.resize->ui_resize(m_host.resize->handle, width, height);
}

} // namespace WavelornLV2
