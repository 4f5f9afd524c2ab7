#pragma once

// What one loaded skin produced: its model, the widgets the builders placed, the bindings to
// undo and the gesture captures of its widgets, merged into one capture state. Unloading the
// skin is one Clear. Window thread only.

#include "Zentu/Core/Capture.h"
#include "Zentu/Core/CharString.h"
#include "Zentu/Core/Command.h"
#include "Zentu/Core/Disconnect.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/Core/MessageLog.h"
#include "Zentu/SkinEngine/SkinModel.h"

#include <memory>
#include <vector>

namespace Zentu {
namespace GUI {
class IWidget;
class ILightWidget;
} // namespace GUI
namespace DataModel {
class IDynamicObjectsCollection;
}
namespace Layout {
class ILayoutCell;
class ITableLayoutRow;
} // namespace Layout

namespace SkinEngine {

class ISkinUI : public virtual Core::IConstCapture, public virtual Core::IDisconnect
{
public:
  // A file the skin loaded as a private font (Graphics::CPrivateFontStore, this interface
  // as the holder); the skin lets go of it when it is cleared.
  virtual void AddFontFile(const char* path) = 0;
  virtual void AddNativeWidget(GUI::IWidget* widget) = 0;
  virtual void AddLightWidget(GUI::ILightWidget* widget) = 0;
  // Cells added directly to the root layout group and rows added to the root table; not owned.
  virtual void AddRootCell(Layout::ILayoutCell* cell) = 0;
  virtual void AddRootTableRow(Layout::ITableLayoutRow* row) = 0;
  // Owned; run once and deleted when the skin is disconnected.
  virtual void AddDisconnectCommand(Core::ICommand* command) = 0;
  // A gesture source of a widget, or the merged gestures of a collection item's skin.
  virtual void AddCapture(Core::IConstCapture* capture) = 0;
  virtual void RemoveCapture(Core::IConstCapture* capture) = 0;
  // 0 window timers; 1 or 2 a timer thread of the window's own.
  virtual int GetRefreshPriority() const = 0;
  virtual void SetRefreshPriority(int priority) = 0;
  virtual ISkinModel& GetModel() = 0;
};

class CGUISkinData : public virtual ISkinUI
{
public:
  // None is owned; each may be null.
  CGUISkinData(System::ITimerProvider* timerProvider, System::IThreadInvoker* threadInvoker, Core::IMessageLog* log);
  ~CGUISkinData() override;
  CGUISkinData(const CGUISkinData&) = delete;
  CGUISkinData& operator=(const CGUISkinData&) = delete;

  void AddFontFile(const char* path) override;
  void AddNativeWidget(GUI::IWidget* widget) override;
  void AddLightWidget(GUI::ILightWidget* widget) override;
  void AddRootCell(Layout::ILayoutCell* cell) override { m_rootCells.push_back(cell); }
  void AddRootTableRow(Layout::ITableLayoutRow* row) override { m_rootTableRows.push_back(row); }
  void AddDisconnectCommand(Core::ICommand* command) override;
  void AddCapture(Core::IConstCapture* capture) override;
  void RemoveCapture(Core::IConstCapture* capture) override;
  int GetRefreshPriority() const override { return m_refreshPriority; }
  void SetRefreshPriority(int priority) override { m_refreshPriority = priority; }
  ISkinModel& GetModel() override { return m_model; }
  CSkinModel& GetSkinModel() { return m_model; }

  // IConstCapture: one begin when the first widget gesture begins, one end when the last ends.
  Core::IEventProvider& GetCaptureEvents() override { return m_captureBegin; }
  Core::IEventProvider& GetReleaseEvents() override { return m_captureEnd; }
  bool IsCaptured() const override { return m_captureCount > 0; }

  // Disconnects the model, detaches the light widgets and runs the disconnect commands.
  void Disconnect() override;
  // Forgets the captures, disconnects, then empties the model and every list.
  void Clear();

  const std::vector<GUI::IWidget*>& GetNativeWidgets() const { return m_nativeWidgets; }
  const std::vector<GUI::ILightWidget*>& GetLightWidgets() const { return m_lightWidgets; }
  const std::vector<Layout::ILayoutCell*>& GetRootCells() const { return m_rootCells; }
  const std::vector<Layout::ITableLayoutRow*>& GetRootTableRows() const { return m_rootTableRows; }

private:
  void OnCaptureBegin();
  void OnCaptureEnd();

  CSkinModel m_model;
  int m_refreshPriority = 0;
  std::vector<GUI::IWidget*> m_nativeWidgets;
  std::vector<GUI::ILightWidget*> m_lightWidgets;
  std::vector<Layout::ILayoutCell*> m_rootCells;
  std::vector<Layout::ITableLayoutRow*> m_rootTableRows;
  std::vector<Core::CCharString> m_fontFiles;
  std::vector<Core::IConstCapture*> m_captures;
  std::vector<std::unique_ptr<Core::ICommand>> m_disconnectCommands;
  int m_captureCount = 0;
  Core::CEventProvider m_captureBegin;
  Core::CEventProvider m_captureEnd;
  Core::TCommand<CGUISkinData> m_beginListener{this, &CGUISkinData::OnCaptureBegin};
  Core::TCommand<CGUISkinData> m_endListener{this, &CGUISkinData::OnCaptureEnd};
};

} // namespace SkinEngine
} // namespace Zentu
