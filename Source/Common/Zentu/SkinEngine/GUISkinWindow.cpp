/*
 * Runs the life of a skin inside a native child window. Load stores the path and creates the
 * window; OnCreate then parses the skin into the model, and OnDestroy saves the model's state and
 * unloads it. m_modelState carries the persistent values between loads and through serialization,
 * while m_loaded and m_listening let Unload run more than once. Gesture begin and end events
 * bracket the model's changes, so that one gesture pushes at most one undo step.
 */
#include "Zentu/SkinEngine/GUISkinWindow.h"

#include "Zentu/GUI/LightWidget.h"
#include "Zentu/GUI/ResourcesManager.h"
#include "Zentu/GUI/SimpleLightWidgets.h"
#include "Zentu/GUI/WidgetAdapter.h"
#include "Zentu/Graphics/SimpleGraphics.h"
#include "Zentu/SkinEngine/InterfaceObject.h"
#include "Zentu/SkinEngine/SkinUIParseReport.h"

#include "Platform/Win32/User32.h"

#include <new>

namespace Zentu {
namespace SkinEngine {
namespace {

// Serialize writes this number; DeSerialize reads a lower one, or none, as the layout without the
// "state" object.
constexpr int kWindowStateVersion = 2;
constexpr int kControlKey = 2;

// Notifies an event provider; queued on the window's thread, owned by the invoker.
class CNotifyCommand : public virtual Core::ICommand
{
public:
  explicit CNotifyCommand(Core::CEventProvider& event) : m_event(event) {}
  void Execute() override { m_event.Notify(); }

private:
  Core::CEventProvider& m_event;
};

} // namespace

// Members are built in declaration order and hand their addresses on: m_refreshTimers goes to
// m_modelThread, and both go to m_skinData. Reordering the fields in the class would change which
// of them exist when they are passed.
CGUISkinWindow::CGUISkinWindow()
  : m_defaultEvents(CWidget::GetWidgetEventsTarget()),
    m_refreshThread(&CWidget::GetThreadInvoker()),
    m_refreshTimers(&CWidget::GetTimerProvider()),
    m_modelThread(&CWidget::GetThreadInvoker(), &m_refreshTimers),
    m_skinData(&m_refreshTimers, &m_modelThread, &m_log),
    m_parser(&m_log),
    m_factory(*this, m_log, m_parser)
{
  m_skinData.GetCaptureEvents().AddListener(m_gestureBegin);
  m_skinData.GetReleaseEvents().AddListener(m_gestureEnd);
}

CGUISkinWindow::~CGUISkinWindow()
{
  m_skinData.GetCaptureEvents().RemoveListener(&m_gestureBegin);
  m_skinData.GetReleaseEvents().RemoveListener(&m_gestureEnd);
  // Destroying here, while the object is still a CGUISkinWindow, keeps its own overrides
  // reachable; a base destructor would no longer dispatch to them.
  if (IsCreated())
    Destroy();
  // Covers a window that was never created or whose creation failed; after a normal destroy it
  // finds m_loaded and m_listening already false.
  Unload();
}

bool CGUISkinWindow::CreateNativeWindow(GUI::IWidget& parent)
{
  return CreateChildWindow(parent, false, 0);
}

bool CGUISkinWindow::Load(GUI::IWidget& parent, const char* path)
{
  // The path must be stored before Create, because LoadSkin reads it from the member during
  // creation.
  m_skinFilePath.Assign(path != nullptr ? path : "");
  SetVisible(true);
  return Create(parent) && IsCreated();
}

ISkinModelExposure* CGUISkinWindow::PreParseSkin(const char* path, GUI::IWidget* owner)
{
  // A pre-pass that returns true still fails if it logged an error. The report needs the log, so
  // clearing comes last.
  const bool ok = m_factory.PreParse(path) && m_log.GetCount(Core::IMessageLog::kError) == 0;
  if (m_showReport)
    ShowParseReport(owner != nullptr && !IsCreated() ? owner : this, m_log, m_showWarnings, m_showInfo);
  m_log.Clear();
  return ok ? &GetSkinModel().GetExposure() : nullptr;
}

bool CGUISkinWindow::OnCreate(GUI::IWindowCreateEvent const& event)
{
  m_opacity = 1.0f;
  const bool created = m_defaultEvents.OnCreate(event);
  SetAutoFocus(false);
  bool result = created;
  if (created)
    result = LoadSkin();
  // Parse-time registrations are dropped whether or not the load succeeded, and the directives are
  // registered again for the next parse.
  m_parser.ClearElementHandlers();
  m_parser.RegisterDirectives();
  m_factory.Reset();
  return result;
}

bool CGUISkinWindow::LoadSkin()
{
  auto* modelThread = new CInterfaceObject();
  modelThread->AddRefreshTime(&m_modelThread);
  // Added before the parse, so the model already holds "model_thread" when the skin's elements are
  // read.
  GetSkinModel().GetObjects().Add("model_thread", modelThread, 1);

  bool ok = false;
  try
  {
    ok = m_factory.Parse(m_skinFilePath.GetString()) && m_log.GetCount(Core::IMessageLog::kError) == 0;
    if (m_showReport)
      ShowParseReport(this, m_log, m_showWarnings, m_showInfo);
  }
  catch (...)
  {
    // A parse that threw (memory ran short) leaves nothing of the skin behind either: its
    // widgets observe objects that may go before this window.
    m_skinData.Clear();
    m_lightRoot = nullptr;
    m_log.Clear();
    throw;
  }
  // A window still without width or height after the parse, even a failed one, gets 20 by 20.
  const Core::C2DPoint size = GetClientSize();
  if (size.x == 0 || size.y == 0)
    SetSize(Core::C2DPoint(20, 20));
  if (ok)
  {
    GUI::CResourcesManager::GetInstance().Clear(false);
    // The kept values go in before the listeners are attached, so restoring them neither announces
    // a state change nor marks a gesture as changed.
    GetSkinModel().SetState(m_modelState);
    AttachModelListeners(true);
  }
  m_log.Clear();
  if (ok)
  {
    m_modelThread.StartFlushing();
    if (m_skinData.GetRefreshPriority() != 0)
      m_refreshThread.Enable(true);
    // Set before the event, so that listeners asking IsLoaded get true.
    m_loaded = true;
    m_loadedEvent.Notify();
  }
  else
  {
    // A refused creation leaves nothing of the skin behind.
    m_skinData.Clear();
    m_lightRoot = nullptr;
  }
  return ok;
}

void CGUISkinWindow::OnDestroy(GUI::IEvent const& event)
{
  // A window also goes while its owner disconnects in a destructor: short of memory, the values
  // kept are what the state could take of them (a skin with persistent values copies their names).
  if (m_loaded)
    try
    {
      // Must come before Unload, which clears the model these values are read from.
      GetSkinModel().GetState(m_modelState);
    }
    catch (const std::bad_alloc&)
    {
    }
  m_defaultEvents.OnDestroy(event);
  Unload();
}

void CGUISkinWindow::Unload()
{
  // The timer thread and the flushing stop first, so no refresh is delivered into a model being
  // torn down. The queue is cleared again after the model goes, to drop whatever the teardown
  // itself queued.
  m_refreshThread.Enable(false);
  m_modelThread.StopFlushing();
  m_modelThread.Clear();
  AttachModelListeners(false);
  // The widgets leave the root and die with the model before the root and its window go.
  m_skinData.Clear();
  m_lightRoot = nullptr;
  m_modelThread.Clear();
  if (m_loaded)
  {
    m_loaded = false;
    m_loadedEvent.Notify();
  }
}

void CGUISkinWindow::AttachModelListeners(bool attach)
{
  // Makes repeated calls harmless: a listener is never added twice, nor removed when absent.
  if (attach == m_listening)
    return;
  m_listening = attach;
  CSkinModel& model = GetSkinModel();
  if (attach)
  {
    model.GetPersistentChangeEvents().AddListener(m_changeListener);
    model.GetNotifyingChangeEvents().AddListener(m_changedFlagCommand);
  }
  else
  {
    model.GetPersistentChangeEvents().RemoveListener(&m_changeListener);
    model.GetNotifyingChangeEvents().RemoveListener(&m_changedFlagCommand);
  }
}

void CGUISkinWindow::OnModelChanged()
{
  // The notification is queued rather than sent from inside the model's change, and only while a
  // native window exists.
  if (IsCreated())
    GetThreadInvoker().InvokeAsync(new CNotifyCommand(m_stateChangedEvent), true);
}

void CGUISkinWindow::OnGestureBegin()
{
  m_changedDuringGesture = false;
  // The step starts from the state as it is now, whatever changed it since the last step.
  if (m_history != nullptr)
    m_history->TakePresentState();
}

void CGUISkinWindow::OnGestureEnd()
{
  // A gesture that changed no value pushes no undo step.
  if (!m_changedDuringGesture)
    return;
  m_changedDuringGesture = false;
  if (m_history != nullptr)
    m_history->Push();
}

void CGUISkinWindow::SetRefreshPriority(int priority)
{
  if (priority == m_skinData.GetRefreshPriority())
    return;
  m_skinData.SetRefreshPriority(priority);
  // The provider is swapped only while the timers are disabled. m_refreshThread itself is enabled
  // in LoadSkin, not here.
  m_refreshTimers.Enable(false);
  if (priority == 1 || priority == 2)
    m_refreshTimers.SetTimerProvider(&m_refreshThread);
  else
    m_refreshTimers.SetTimerProvider(&GetTimerProvider());
  m_refreshTimers.Enable(true);
}

HWND CGUISkinWindow::GetTopLevelHandle() const
{
  HWND window = GetHandle();
  // Climbs until a window without the child style, which may belong to the host.
  while (window != nullptr && (GetWindowLongA(window, GWL_STYLE) & WS_CHILD) != 0)
    window = GetParent(window);
  return window;
}

void CGUISkinWindow::SetSkinOpacity(float opacity)
{
  const bool changed = opacity != m_opacity;
  m_opacity = opacity;
  HWND topLevel = GetTopLevelHandle();
  if (topLevel == nullptr)
    return;
  // A host window is never made transparent: only a window of this toolkit takes the opacity.
  auto* own = dynamic_cast<GUI::CWidget*>(GUI::WidgetFromHandle(topLevel));
  // Maps 0 to about 0.14, 0.5 to about 0.57 and 1 to about 1.0, so the lowest setting still leaves
  // the window faintly visible.
  if (own != nullptr)
    own->SetOpacity((opacity * 220.0f + 35.5f) / 255.0f);
  if (changed)
    m_opacityChangedEvent.Notify();
}

float CGUISkinWindow::GetSkinOpacity() const
{
  HWND topLevel = GetTopLevelHandle();
  // A top-level window without the layered style shows no transparency, so it reports 1 whatever
  // is stored. Without a native window the stored value is returned.
  if (topLevel != nullptr && (GetWindowLongA(topLevel, GWL_EXSTYLE) & WS_EX_LAYERED) == 0)
    return 1.0f;
  return m_opacity;
}

void CGUISkinWindow::OnSize(GUI::ISizeEvent const& event)
{
  m_defaultEvents.OnSize(event);
  const Core::C2DPoint size = GetClientSize();
  if (m_background != nullptr)
    m_background->SetSize(size);
}

void CGUISkinWindow::SetGraphics(Graphics::I2DGraphics* graphics)
{
  m_background.reset(graphics);
  if (m_background != nullptr)
    m_background->SetSize(GetSize());
  InvalidateAll();
}

GUI::ILightWidget& CGUISkinWindow::GetLightRoot()
{
  if (m_lightRoot != nullptr)
    return *m_lightRoot;
  // The placeholder is made on first use and kept, so callers get a valid reference even before a
  // load.
  if (m_emptyRoot == nullptr)
    m_emptyRoot = std::make_unique<GUI::LightWidgets::CGraphicsLightWidget>(nullptr);
  return *m_emptyRoot;
}

void CGUISkinWindow::LeftClick(GUI::IMouseEvent const& event)
{
  if (event.IsKeyDown(kControlKey) && m_menuCommand != nullptr)
    m_menuCommand->Execute();
}

void CGUISkinWindow::RightClick(GUI::IMouseEvent const&)
{
  if (m_menuCommand != nullptr)
    m_menuCommand->Execute();
}

const std::vector<CSkinModel::CState::CParamEntry>& CGUISkinWindow::GetPersistentParams()
{
  if (m_loaded)
    GetSkinModel().GetState(m_modelState);
  return m_modelState.GetParams();
}

bool CGUISkinWindow::Serialize(Serialization::IWriteDataStream& out) const
{
  // Saving refreshes the kept snapshot from the live model, which a const method can do only
  // through this cast. Unloaded, the last kept values are written.
  auto& self = const_cast<CGUISkinWindow&>(*this);
  if (m_loaded)
    self.GetSkinModel().GetState(self.m_modelState);
  return out.WriteInt("version", kWindowStateVersion) && out.WriteObject("state", m_modelState);
}

bool CGUISkinWindow::DeSerialize(const Serialization::IReadDataStream& in)
{
  // Stays 0 when "version" is missing, which selects the older layout below.
  int version = 0;
  const bool hasVersion = in.ReadInt("version", version);
  if (version < kWindowStateVersion)
  {
    m_modelState.DeSerialize(in);
  }
  else if (!in.ReadObject("state", m_modelState))
  {
    // An unreadable state becomes an empty one rather than leaving the previous values.
    m_modelState.Clear();
  }
  if (m_storedReading != nullptr)
    m_modelState.ReadParams(*m_storedReading);
  // A restored state is no user change: it records no undo point.
  const bool listening = m_listening;
  // Only the listener that flags gesture changes is detached; m_changeListener stays attached.
  if (listening)
    GetSkinModel().GetNotifyingChangeEvents().RemoveListener(&m_changedFlagCommand);
  if (m_loaded)
    GetSkinModel().SetState(m_modelState);
  if (listening)
    GetSkinModel().GetNotifyingChangeEvents().AddListener(m_changedFlagCommand);
  // Reports whether a version was present, not whether the state could be read.
  return hasVersion;
}

} // namespace SkinEngine
} // namespace Zentu
