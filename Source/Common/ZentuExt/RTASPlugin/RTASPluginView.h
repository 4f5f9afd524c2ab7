#pragma once

// The view the host library asks the effect process for, and the glue that attaches the editor
// to the host's window: the editor first opens in a hidden helper window so that its size is
// known before the host window exists, then moves into the host's window. Everything here runs
// on the host's user-interface thread.

#include "Platform/RTAS/CustomView.h"
#include "Platform/RTAS/EffectProcess.h"
#include "Platform/Win32/User32.h"
#include "Zentu/Audio/Plugin/PluginGUI.h"
#include "Zentu/Core/Command.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace ZentuExt {
namespace RTASPlugin {

class CRTASPluginView : public CCustomView
{
public:
  // The editor is not owned.
  explicit CRTASPluginView(Zentu::Audio::Plugin::IPluginGUI& editor) : m_editor(editor) {}

  void SetEnable(bool) override {}
  Zentu::Audio::Plugin::IPluginGUI& GetEditor() const { return m_editor; }

private:
  Zentu::Audio::Plugin::IPluginGUI& m_editor;
};

// The token that tells the host the view's size changed.
constexpr std::size_t kResizeTokenSize = 38;
using TResizeToken = std::array<unsigned char, kResizeTokenSize>;
TResizeToken MakeResizeToken(std::int32_t processId);

class CRTASPluginViewHelper
{
public:
  // Neither the editor nor the process is owned; both outlive the helper.
  CRTASPluginViewHelper(Zentu::Audio::Plugin::IPluginGUI& editor, CEffectProcess& process);
  ~CRTASPluginViewHelper();

  CRTASPluginViewHelper(const CRTASPluginViewHelper&) = delete;
  CRTASPluginViewHelper& operator=(const CRTASPluginViewHelper&) = delete;

  // Opens the editor in the hidden window first when it is not attached to a host window.
  void GetViewRect(SRect16& rect);
  // A port without a window closes the editor.
  void SetViewPort(GrafPtr port);
  // Follows the editor's size with the host's view while attached.
  void OnEditorResized();

  HWND GetDummyWindow() const { return m_dummyWindow; }
  bool IsAttached() const { return m_attached; }

  // "<module handle>::_DummyRTASPluginViewHelperWindowClass64_", registered on first use and
  // unregistered when the module is unloaded.
  static const char* GetDummyWindowClassName();

private:
  Zentu::Core::TCommand<CRTASPluginViewHelper> m_resizeCommand;
  Zentu::Audio::Plugin::IPluginGUI& m_editor;
  CEffectProcess& m_process;
  HWND m_dummyWindow = nullptr;
  bool m_attached = false;
};

} // namespace RTASPlugin
} // namespace ZentuExt
