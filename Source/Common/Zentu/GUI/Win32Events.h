#pragma once
// Events built from a window message. CWin32NativeEvent holds the message; the others hold a
// reference to a native event and read their answers from it on each call, on the stack of
// the dispatcher for one message.

#include "Zentu/GUI/GUIEvents.h"

namespace Zentu {
namespace GUI {

class CWin32NativeEvent : public virtual INativeEvent
{
public:
  CWin32NativeEvent(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  // A copy of the message with the result reset to 0.
  explicit CWin32NativeEvent(INativeEvent const& other);

  INativeEvent const& GetNativeEvent() const override { return *this; }
  UINT GetMessage() const override { return m_message; }
  WPARAM GetWParam() const override { return m_wParam; }
  LPARAM GetLParam() const override { return m_lParam; }
  HWND GetWindowHandle() const override { return m_window; }
  LRESULT GetResult() const override { return m_result; }
  void SetResult(LRESULT result) override { m_result = result; }

private:
  UINT m_message;
  WPARAM m_wParam;
  LPARAM m_lParam;
  HWND m_window;
  LRESULT m_result = 0;
};

namespace Private {

// An event with nothing more than its message (destroy and focus).
class CEvent : public virtual IEvent
{
public:
  explicit CEvent(INativeEvent const& event) : m_event(event) {}
  INativeEvent const& GetNativeEvent() const override { return m_event; }

private:
  INativeEvent const& m_event;
};

} // namespace Private

class CWin32PositionEvent : public virtual IPositionEvent
{
public:
  explicit CWin32PositionEvent(INativeEvent const& event) : m_event(event) {}
  INativeEvent const& GetNativeEvent() const override { return m_event; }
  // Signed 16-bit words of lParam plus the offset.
  Core::C2DPoint GetPosition() const override;
  // A dispatcher that hands the event to a child moves it into the child's coordinates.
  void SetOffset(Core::C2DPoint const& offset) { m_offset = offset; }

private:
  INativeEvent const& m_event;
  Core::C2DPoint m_offset;
};

class CWin32MouseEvent : public virtual IMouseEvent
{
public:
  explicit CWin32MouseEvent(INativeEvent const& event) : m_event(event) {}
  INativeEvent const& GetNativeEvent() const override { return m_event; }
  Core::C2DPoint GetPosition() const override;
  bool IsKeyDown(int key) const override;
  bool IsButtonDown(int button) const override;
  bool IsAnyButtonDown() const override;
  void SetOffset(Core::C2DPoint const& offset) { m_offset = offset; }

private:
  INativeEvent const& m_event;
  Core::C2DPoint m_offset;
};

class CWin32MouseWheelEvent : public virtual IMouseWheelEvent
{
public:
  explicit CWin32MouseWheelEvent(INativeEvent const& event) : m_event(event) {}
  INativeEvent const& GetNativeEvent() const override { return m_event; }
  int GetDelta() const override;
  bool IsKeyDown(int key) const override;

private:
  INativeEvent const& m_event;
};

class CWin32SizeEvent : public virtual ISizeEvent
{
public:
  explicit CWin32SizeEvent(INativeEvent const& event) : m_event(event) {}
  INativeEvent const& GetNativeEvent() const override { return m_event; }
  Core::C2DPoint GetSize() const override;

private:
  INativeEvent const& m_event;
};

class CWin32EnableEvent : public virtual IEnableEvent
{
public:
  explicit CWin32EnableEvent(INativeEvent const& event) : m_event(event) {}
  INativeEvent const& GetNativeEvent() const override { return m_event; }
  bool IsEnabled() const override { return m_event.GetWParam() == 1; }

private:
  INativeEvent const& m_event;
};

class CWin32KeyEvent : public virtual IKeyEvent
{
public:
  explicit CWin32KeyEvent(INativeEvent const& event) : m_event(event) {}
  INativeEvent const& GetNativeEvent() const override { return m_event; }
  EKey GetKey() const override;
  char GetCharacter() const override;
  bool IsKeyDown(int key) const override;
  int GetRepeatCount() const override;

private:
  INativeEvent const& m_event;
};

class CWin32HotKeyEvent : public virtual IHotKeyEvent
{
public:
  explicit CWin32HotKeyEvent(INativeEvent const& event) : m_event(event) {}
  INativeEvent const& GetNativeEvent() const override { return m_event; }
  UINT GetKey() const override;
  UINT GetModifiers() const override;

private:
  INativeEvent const& m_event;
};

// WM_CREATE: the rectangle of the CREATESTRUCTA in lParam.
class CWin32OpenEvent : public virtual IWindowCreateEvent
{
public:
  explicit CWin32OpenEvent(INativeEvent const& event) : m_event(event) {}
  INativeEvent const& GetNativeEvent() const override { return m_event; }
  Core::C2DRectangle GetCreateRectangle() const override;

private:
  INativeEvent const& m_event;
};

// The virtual key of a modifier (0 for other values), as GetKeyState tests it.
int ModifierVirtualKey(int key);

} // namespace GUI
} // namespace Zentu
