#pragma once
// A modal window of the stand-in's own (message box, file dialog) for a person at the screen:
// captioned, owned and centred on its owner, with push buttons. Return presses the focused
// button (the default one when the focus is elsewhere), Escape answers the cancel result, Tab
// and the arrows move between the buttons, a button's underlined letter (alone or with Alt)
// presses it. The owner is disabled while it runs.

#include "Platform/Win32/Gdi.h"
#include "Platform/Win32/User32.h"

#include <vector>

namespace Win32StandIn {

class CModalWindow
{
public:
  virtual ~CModalWindow();
  CModalWindow(CModalWindow const&) = delete;
  CModalWindow& operator=(CModalWindow const&) = delete;

protected:
  // cancelResult: what Escape, the close box and a window closed under it answer; 0 ignores Escape.
  explicit CModalWindow(int cancelResult) : m_cancelResult(cancelResult) {}

  // Makes the window (hidden) with a client area of that size.
  bool Create(HWND owner, char const* caption, SIZE client);
  HWND Window() const { return m_window; }
  HWND AddButton(char const* text, int id, RECT const& place, bool isDefault);
  HWND AddChild(char const* className, char const* text, DWORD style, int id, RECT const& place);
  // Shows the window, focuses focus (the default button when null) and runs until End.
  int Run(HWND focus = nullptr);
  void End(int result);

  virtual void Paint(HDC /*dc*/, RECT const& /*client*/) {}
  // A button or control spoke; the default ends with the button's identifier.
  virtual void Command(int id, int code);
  // A key before the buttons' handling; true when used.
  virtual bool Key(int /*key*/) { return false; }
  // A click or double click in the client area outside the controls.
  virtual void Click(POINT /*point*/, bool /*doubleClick*/) {}
  // The default button's identifier: what Return does when the focus is on no button.
  virtual int DefaultCommand() const { return m_defaultId; }
  // Any other message of the window itself, first; true (with its result) when used.
  virtual bool Message(UINT /*message*/, WPARAM /*wParam*/, LPARAM /*lParam*/, LRESULT& /*result*/) { return false; }

private:
  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  bool Filter(MSG const& message);
  bool PressMnemonic(MSG const& message);
  void MoveFocus(int step);

  int m_cancelResult;
  HWND m_window = nullptr;
  HWND m_owner = nullptr; // the top-level window disabled while this one runs
  std::vector<HWND> m_buttons;
  int m_defaultId = 0;
  bool m_ended = false;
  int m_result = 0;
};

} // namespace Win32StandIn
