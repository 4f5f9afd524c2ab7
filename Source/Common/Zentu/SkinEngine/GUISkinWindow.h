#pragma once

// The skinned editor window: a native child window that loads one skin file when its window is
// created, owns all the skin produced, drives the refresh of the skin's timer-polled objects,
// reports the parse, keeps the persistent values of the skin model across loads and records
// one undo point per user gesture that changed them.

#include "Zentu/Core/CharString.h"
#include "Zentu/Core/Command.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/CoreUtilities/MemMessageLog.h"
#include "Zentu/GUI/LightWidgetAdapter.h"
#include "Zentu/GUI/Widget.h"
#include "Zentu/Graphics/2DGraphics.h"
#include "Zentu/Serialization/HistoryManager.h"
#include "Zentu/Serialization/Serializable.h"
#include "Zentu/SkinEngine/SkinModelState.h"
#include "Zentu/SkinEngine/SkinParser.h"
#include "Zentu/SkinEngine/SkinUIData.h"
#include "Zentu/SkinEngine/SkinUIFactory.h"
#include "Zentu/System/ThreadInvokerSerializer.h"
#include "Zentu/System/ThreadedTimer.h"
#include "Zentu/System/TimerSerializer.h"

#include <memory>

namespace Zentu {
namespace SkinEngine {

// What the SKIN root element and the editor set on the window.
class ISkinWindow : public virtual GUI::ICreatableWidget
{
public:
  // A null text stores "".
  virtual void SetAuthor(const char* text) = 0;
  virtual void SetComment(const char* text) = 0;
  virtual void SetName(const char* text) = 0;
  virtual void SetLanguageVersion(const char* text) = 0;
  virtual void SetEngineVersion(const char* text) = 0;
  virtual void SetShowInfo(bool show) = 0;
  virtual void SetShowWarnings(bool show) = 0;
  virtual ISkinUI& GetSkinUI() = 0;
  // 0 window timers; 1 or 2 the window's timer thread (from the next load on).
  virtual void SetRefreshPriority(int priority) = 0;
  virtual bool IsLoaded() const = 0;
  virtual Core::IEventProvider& GetLoadedEvent() = 0;
  // 0 to 1; applied to the top-level window only when the plug-in owns it.
  virtual void SetSkinOpacity(float opacity) = 0;
  virtual float GetSkinOpacity() const = 0;
  // The background, owned; it takes the window's size at once.
  virtual void SetGraphics(Graphics::I2DGraphics* graphics) = 0;
  // The root of the skin's windowless widgets (an empty widget while the skin has none).
  virtual GUI::ILightWidget& GetLightRoot() = 0;
  // Set by the SKIN root in light mode; not owned, forgotten at the next unload.
  virtual void SetLightRoot(GUI::ILightWidget* root) = 0;
};

class CGUISkinWindow : public GUI::CWidget,
                       public virtual ISkinWindow,
                       public virtual Serialization::ISerializable,
                       public virtual GUI::IWidgetEventsTarget,
                       public GUI::CMouseTarget
{
public:
  CGUISkinWindow();
  ~CGUISkinWindow() override;

  // Loads path into a native child window of parent; false when the skin did not load (the
  // window then has no native window).
  bool Load(GUI::IWidget& parent, const char* path);
  // Only the pre-pass: the identifiers the skin uses, or null when it failed or logged an error.
  // Its report belongs to owner, the window the skin goes into (the skin window itself has no
  // native window before it loads); the skin window's own when null.
  ISkinModelExposure* PreParseSkin(const char* path, GUI::IWidget* owner = nullptr);

  void SetAuthor(const char* text) override { m_author.Assign(text != nullptr ? text : ""); }
  void SetComment(const char* text) override { m_comment.Assign(text != nullptr ? text : ""); }
  void SetName(const char* text) override { m_name.Assign(text != nullptr ? text : ""); }
  void SetLanguageVersion(const char* text) override { m_languageVersion.Assign(text != nullptr ? text : ""); }
  void SetEngineVersion(const char* text) override { m_engineVersion.Assign(text != nullptr ? text : ""); }
  void SetShowInfo(bool show) override { m_showInfo = show; }
  void SetShowWarnings(bool show) override { m_showWarnings = show; }
  ISkinUI& GetSkinUI() override { return m_skinData; }
  void SetRefreshPriority(int priority) override;
  bool IsLoaded() const override { return m_loaded; }
  Core::IEventProvider& GetLoadedEvent() override { return m_loadedEvent; }
  void SetSkinOpacity(float opacity) override;
  float GetSkinOpacity() const override;
  // What the skin asked for, whatever window the skin window sits in now.
  float GetStoredSkinOpacity() const { return m_opacity; }
  void SetGraphics(Graphics::I2DGraphics* graphics) override;
  Graphics::I2DGraphics* GetGraphics() override { return m_background.get(); }
  GUI::ILightWidget& GetLightRoot() override;
  void SetLightRoot(GUI::ILightWidget* root) override { m_lightRoot = root; }

  const char* GetAuthor() const { return m_author.GetString(); }
  const char* GetComment() const { return m_comment.GetString(); }
  const char* GetName() const { return m_name.GetString(); }
  const char* GetLanguageVersion() const { return m_languageVersion.GetString(); }
  const char* GetEngineVersion() const { return m_engineVersion.GetString(); }
  void SetShowReport(bool show) { m_showReport = show; }
  Core::IEventProvider& GetOpacityChangedEvent() { return m_opacityChangedEvent; }
  Core::IEventProvider& GetStateChangedEvent() { return m_stateChangedEvent; }
  CSkinModel& GetSkinModel() { return m_skinData.GetSkinModel(); }
  // Lets go of everything of the skin, the objects given to its model included.
  void Unload();
  CSkinParser& GetParser() { return m_parser; }
  CSkinUIFactory& GetFactory() { return m_factory; }
  // Defines of the next load's pre-pass and parse.
  Containers::CNamedAttributes& GetDefines() { return m_factory.GetModelFactory().GetVariables(); }
  const char* GetSkinFilePath() const { return m_skinFilePath.GetString(); }

  // Not owned; null stops undo recording / the menu.
  void SetHistory(Serialization::IHistoryManager* history) { m_history = history; }
  void SetMenuCommand(Core::ICommand* command) { m_menuCommand = command; }
  // Listeners the editor also attaches to the plug-in's change sources.
  Core::ICommand& GetChangeListener() { return m_changeListener; }
  Core::ICommand& GetChangedFlagCommand() { return m_changedFlagCommand; }

  // Not owned; a read state's parameters go through it before any skin takes them. Null takes
  // them as stored.
  void SetStoredParamReading(const IStoredParamReading* reading) { m_storedReading = reading; }

  // The persistent parameters' values: the loaded skin's, else those kept for the next load.
  // Window thread, or the editor's state access.
  const std::vector<CSkinModel::CState::CParamEntry>& GetPersistentParams();

  // Window state: "version" 2 and the model state under "state".
  bool Serialize(Serialization::IWriteDataStream& out) const override;
  bool DeSerialize(const Serialization::IReadDataStream& in) override;

  // CWidget
  bool CreateNativeWindow(GUI::IWidget& parent) override;
  GUI::IWidgetEventsTarget& GetWidgetEventsTarget() override { return *this; }
  GUI::IMouseTarget& GetMouseTarget() override { return *this; }

  // IWidgetEventsTarget: creation loads the skin, destruction unloads it.
  bool OnCreate(GUI::IWindowCreateEvent const& event) override;
  void OnDestroy(GUI::IEvent const& event) override;
  void OnCommand(GUI::IEvent const& event) override { m_defaultEvents.OnCommand(event); }
  void OnSize(GUI::ISizeEvent const& event) override;
  void OnMove(GUI::IPositionEvent const& event) override { m_defaultEvents.OnMove(event); }
  void OnEnable(GUI::IEnableEvent const& event) override { m_defaultEvents.OnEnable(event); }
  void OnNotify(GUI::IEvent const& event) override { m_defaultEvents.OnNotify(event); }

  // Right click, or Control and left click, open the editor menu.
  void LeftClick(GUI::IMouseEvent const& event) override;
  void RightClick(GUI::IMouseEvent const& event) override;

private:
  bool LoadSkin();
  void ReportAndClearLog();
  void OnModelChanged();
  void OnPersistentChanged() { m_changedDuringGesture = true; }
  void OnGestureBegin();
  void OnGestureEnd();
  void AttachModelListeners(bool attach);
  HWND GetTopLevelHandle() const;

  GUI::IWidgetEventsTarget& m_defaultEvents;
  CoreUtilities::CMemMessageLog m_log;
  Core::TCommand<CGUISkinWindow> m_changeListener{this, &CGUISkinWindow::OnModelChanged};
  Core::TCommand<CGUISkinWindow> m_changedFlagCommand{this, &CGUISkinWindow::OnPersistentChanged};
  Core::TCommand<CGUISkinWindow> m_gestureBegin{this, &CGUISkinWindow::OnGestureBegin};
  Core::TCommand<CGUISkinWindow> m_gestureEnd{this, &CGUISkinWindow::OnGestureEnd};
  bool m_changedDuringGesture = false;
  Core::CCharString m_author;
  Core::CCharString m_name;
  Core::CCharString m_comment;
  Core::CCharString m_languageVersion;
  Core::CCharString m_engineVersion;
  Core::CCharString m_skinFilePath;
  bool m_showWarnings = true;
  bool m_showInfo = false;
  bool m_showReport = true;
  bool m_loaded = false;
  bool m_listening = false;
  Core::CEventProvider m_loadedEvent;
  Core::CEventProvider m_stateChangedEvent;
  Core::CEventProvider m_opacityChangedEvent;
  System::CThreadedTimer m_refreshThread;
  System::CTimerSerializer m_refreshTimers;
  System::CThreadInvokerSerializer m_modelThread;
  CGUISkinData m_skinData;
  CSkinParser m_parser;
  CSkinUIFactory m_factory;
  float m_opacity = 1.0f;
  std::unique_ptr<Graphics::I2DGraphics> m_background;
  GUI::ILightWidget* m_lightRoot = nullptr;
  std::unique_ptr<GUI::ILightWidget> m_emptyRoot;
  Serialization::IHistoryManager* m_history = nullptr;
  Core::ICommand* m_menuCommand = nullptr;
  CSkinModel::CState m_modelState;
  const IStoredParamReading* m_storedReading = nullptr;
};

} // namespace SkinEngine
} // namespace Zentu
