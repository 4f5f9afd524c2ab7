#include "Lv2Ui.h"

#include "Lv2Instance.h"

#include "Platform/Win32/Notices.h"
#include "Platform/Win32/User32.h"
#include "Platform/Win32/User32Paint.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace WavelornLV2 {

namespace {

constexpr const char* kTitle = "Ostrel's Wavelorn";

std::uint32_t BitsOf(float value)
{
  std::uint32_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

float FloatOf(std::uint32_t bits)
{
  float value = 0.0f;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

// An editor opening on the instance: the instance's cleanup, on another thread of the host's,
// waits for it to end.
class COpening
{
public:
  explicit COpening(CLv2Instance& instance) : m_instance(instance.BeginEditorOpening() ? &instance : nullptr) {}
  ~COpening() { End(); }
  COpening(const COpening&) = delete;
  COpening& operator=(const COpening&) = delete;

  // False when the instance was already being cleaned up.
  bool IsHeld() const { return m_instance != nullptr; }
  void End()
  {
    if (m_instance != nullptr)
      m_instance->EndEditorOpening();
    m_instance = nullptr;
  }

private:
  CLv2Instance* m_instance;
};

} // namespace

CLv2Ui::CLv2Ui(const SUiHost& host)
  : m_host(host),
    m_touches([this](std::uint32_t port, bool grabbed) { m_host.touch->touch(m_host.touch->handle, port, grabbed); })
{
  const std::int32_t controls = m_host.instance->GetHost().GetProcess().GetNumControls();
  for (std::int32_t control = 1; control <= controls; ++control)
  {
    const int port = m_host.instance->PortOfControl(control);
    if (port >= 0)
      m_portCount = std::max(m_portCount, static_cast<std::uint32_t>(port) + 1);
  }
  m_ports = std::make_unique<SPortShown[]>(m_portCount);
}

std::unique_ptr<CLv2Ui> CLv2Ui::Open(const SUiHost& host, std::string& error)
{
  // Until the instance's editors know of this one, or it failed and let go of them: a cleanup that
  // came meanwhile lets go of it as of any other open editor.
  COpening opening(*host.instance);
  if (!opening.IsHeld())
  {
    error = "the plug-in's instance is being cleaned up";
    return nullptr;
  }
  std::unique_ptr<CLv2Ui> ui(new CLv2Ui(host));
  ui->m_thread = CUiThread::Acquire(error);
  if (!ui->m_thread)
    return nullptr;
  bool shown = false;
  CLv2Ui* const made = ui.get();
  if (!ui->m_thread->Run([made, &shown, &error] { shown = made->ShowHere(error); }) && error.empty())
    error = "the editors' thread has ended";
  if (!shown)
    return nullptr;
  // The editors' thread ends at exit before what this opening set up goes, and after the host's
  // calls inside the instance's exit gate have returned (they may wait for the thread): the end of
  // the opening arranges the gate again, after this.
  CUiThread::EndBeforeExitTakesDown();
  // Before the host is called: it may clean the instance up from its resize call.
  opening.End();
  // The host may clean the instance up when told: the editor then stays, empty, and says it is
  // closed at its first idle call.
  ui->TellSize();
  return ui;
}

bool CLv2Ui::ShowHere(std::string& error)
{
  Win32StandIn::CX11Screen& screen = m_thread->GetScreen().Get();
  using WavelornHost::CHostWindow;
  m_window = std::make_unique<CHostWindow>(kTitle, m_host.parent != 0 ? CHostWindow::EFrame::kBare
                                                                       : CHostWindow::EFrame::kFramed);
  if (m_window->GetWindow() == nullptr)
  {
    error = "the editor's window could not be made";
    return false;
  }
  if (m_host.parent != 0)
    screen.Embed(m_window->GetWindow(), m_host.parent);
  m_editors = CUiEditors::Of(*m_host.instance, m_thread);
  if (!m_editors->Add(*this))
  {
    error = "the plug-in's editor could not be opened";
    return false;
  }
  m_shown = true;
  m_thread->AddFollower(*this);
  // The X window is there for the host once this returns.
  screen.Update();
  m_xWindow = screen.GetXWindow(m_window->GetWindow());
  if (m_xWindow == 0)
  {
    error = m_host.parent != 0 ? "the host's window for the editor is gone" : "the editor's window could not be shown";
    return false;
  }
  NoteSize();
  return true;
}

CLv2Ui::~CLv2Ui()
{
  if (m_thread)
    m_thread->Run([this] { CloseHere(); });
  // Of an instance the host already cleaned up too: the touches are the host's UI's, which this
  // editor still is, and its automation would stay touched.
  LetGoOfHeld();
  m_editors.reset();
  CUiThread::Release(m_thread);
}

void CLv2Ui::CloseHere()
{
  m_thread->RemoveFollower(*this);
  if (m_shown)
  {
    m_editors->Remove(*this);
    m_shown = false;
  }
  if (m_window)
  {
    m_window->Detach();
    m_window.reset();
  }
  // The X window goes now, before the host lets its own go.
  m_thread->GetScreen().Get().Update();
}

bool CLv2Ui::Idle()
{
  if (m_closed.load())
    return Closed();
  std::vector<CUiEditors::SWrite> writes;
  if (!m_editors->TakeWrites(*this, writes))
    return Closed();
  if (!m_toldUnknown)
  {
    m_toldUnknown = true;
    m_editors->AddUnknownToHost(*this, [this](std::uint32_t port) { return HostShowed(port); }, writes);
  }
  // No lock of ours is held: the host may clean the instance up from its write or its resize, on
  // this thread or another.
  Tell(writes);
  // Another editor of the instance opened since shows the view: nobody holds a control here any
  // more, and the let-go of the view's controls goes to that editor, which never told their grab.
  if (!m_editors->Shows(*this))
    LetGoOfHeld();
  TellSize();
  for (const std::string& note : Win32StandIn::TakeNotices())
    m_host.log.Warning(note);
  if (m_closed.load() || !m_editors->HasInstance())
    return Closed();
  return true;
}

bool CLv2Ui::Closed()
{
  m_closed.store(true);
  // Nothing more comes of the controls, which nobody can hold any more: what the host was told is
  // held is let go now, however the editor closed.
  LetGoOfHeld();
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
  // Shown empty by the time the host's call that took the view returns.
  UpdateWindow(m_window->GetWindow());
  m_thread->GetScreen().Get().Update();
}

void CLv2Ui::Follow(bool screenAlive)
{
  if (m_closed.load() || !m_window)
    return;
  // The host's window destroyed takes the editor's X window with it.
  if (!screenAlive || !m_window->Follow() || m_thread->GetScreen().Get().GetXWindow(m_window->GetWindow()) == 0)
  {
    // Another editor of the instance shows the view from now on, without waiting for the cleanup.
    if (m_shown)
    {
      m_editors->Remove(*this);
      m_shown = false;
    }
    m_closed.store(true);
    return;
  }
  NoteSize();
}

void CLv2Ui::NoteSize()
{
  RECT client{};
  if (!m_window || !GetClientRect(m_window->GetWindow(), &client))
    return;
  const std::lock_guard<std::mutex> guard(m_sizeLock);
  m_width = client.right - client.left;
  m_height = client.bottom - client.top;
}

void CLv2Ui::Tell(const std::vector<CUiEditors::SWrite>& writes)
{
  using EKind = CUiEditors::SWrite::EKind;
  const CUiTouches::Clock::time_point now = CUiTouches::Clock::now();
  const bool touches = m_host.touch != nullptr && m_host.touch->touch != nullptr;
  for (const CUiEditors::SWrite& write : writes)
  {
    if (write.kind == EKind::kValue)
    {
      if (m_host.write == nullptr)
        continue;
      m_touches.BeforeValue(write.port, now);
      NoteWritten(write.port, write.value);
      m_host.write(m_host.controller, write.port, sizeof(float), 0, &write.value);
      if (write.edited)
        m_retakes.Written(write.port, now);
      continue;
    }
    if (!touches)
      continue;
    if (write.kind == EKind::kGrab)
      m_touches.Grab(write.port, now);
    else
      m_touches.LetGo(write.port);
  }
  m_touches.Settle(now);
  RetakeWritten(now);
}

void CLv2Ui::RetakeWritten(CUiRetakes::Clock::time_point now)
{
  // After the let-gos just told: a host that sets its own value back at a let-go has done so.
  m_retakes.TakeDue(
      now, [this](std::uint32_t port) { return m_touches.IsHeld(port); },
      [this](std::uint32_t port) { m_editors->RetakePort(port); });
}

void CLv2Ui::NoteWritten(std::uint32_t port, float value)
{
  if (port < m_portCount)
    m_ports[port].unanswered.store(kUnanswered | BitsOf(value));
}

void CLv2Ui::HostShows(std::uint32_t port, float value)
{
  if (port >= m_portCount)
    return;
  SPortShown& shown = m_ports[port];
  shown.hostShows.store(value);
  // The host's own changes of a port reach the plug-in through run(): only an answer to a write
  // counts, once.
  const std::uint64_t unanswered = shown.unanswered.exchange(0);
  if ((unanswered & kUnanswered) == 0)
    return;
  const float written = FloatOf(static_cast<std::uint32_t>(unanswered));
  const bool kept = written != value && !std::isnan(value);
  if (kept && m_editors)
    m_editors->RetakePort(port);
}

float CLv2Ui::HostShowed(std::uint32_t port) const
{
  return port < m_portCount ? m_ports[port].hostShows.load() : std::nanf("");
}

void CLv2Ui::LetGoOfHeld()
{
  // The host's touch automation would otherwise go on writing a control nobody holds any more; a
  // let-go held back for the host to record the last value is told now.
  m_touches.LetGoOfAll();
  // Nothing of the editor's is held any more: the plug-in runs with what the host made of its
  // writes.
  if (m_editors)
    m_retakes.TakeAll([this](std::uint32_t port) { m_editors->RetakePort(port); });
}

void CLv2Ui::TellSize()
{
  if (m_host.resize == nullptr)
    return;
  int width = 0;
  int height = 0;
  {
    const std::lock_guard<std::mutex> guard(m_sizeLock);
    width = m_width;
    height = m_height;
  }
  if (width == m_toldWidth && height == m_toldHeight)
    return;
  m_toldWidth = width;
  m_toldHeight = height;
  m_host.resize->ui_resize(m_host.resize->handle, width, height);
}

} // namespace WavelornLV2
