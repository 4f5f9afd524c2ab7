#pragma once
// What an input or life-cycle handler is told. Events are read-only except the result of the
// native event, which becomes the window procedure's answer. An event lives only while its
// message is handled: handlers keep nothing of it.

#include "Zentu/Graphics/2DRectangle.h"

#include "Platform/Win32/Types.h"

namespace Zentu {
namespace GUI {

class INativeEvent;

class IEvent
{
public:
  virtual INativeEvent const& GetNativeEvent() const = 0;
  virtual ~IEvent() = default;
};

// A window message with its result.
class INativeEvent : public virtual IEvent
{
public:
  virtual UINT GetMessage() const = 0;
  virtual WPARAM GetWParam() const = 0;
  virtual LPARAM GetLParam() const = 0;
  virtual HWND GetWindowHandle() const = 0;
  virtual LRESULT GetResult() const = 0;
  virtual void SetResult(LRESULT result) = 0;
};

// Modifier keys: other values test virtual key 0.
enum EModifierKey
{
  eKeyAlt = 0,
  eKeyShift = 1,
  eKeyControl = 2,
};

// Mouse buttons: 3 is either extra button; other values are never down.
enum EMouseButton
{
  eButtonLeft = 0,
  eButtonRight = 1,
  eButtonMiddle = 2,
  eButtonExtra = 3,
};

class IPositionEvent : public virtual IEvent
{
public:
  virtual Core::C2DPoint GetPosition() const = 0;
};

class IMouseEvent : public virtual IPositionEvent
{
public:
  virtual bool IsKeyDown(int key) const = 0;
  virtual bool IsButtonDown(int button) const = 0;
  virtual bool IsAnyButtonDown() const = 0;
};

class IMouseWheelEvent : public virtual IEvent
{
public:
  // Whole notches, truncated toward zero.
  virtual int GetDelta() const = 0;
  virtual bool IsKeyDown(int key) const = 0;
};

class ISizeEvent : public virtual IEvent
{
public:
  // (width, height).
  virtual Core::C2DPoint GetSize() const = 0;
};

class IEnableEvent : public virtual IEvent
{
public:
  virtual bool IsEnabled() const = 0;
};

class IKeyEvent : public virtual IEvent
{
public:
  enum EKey
  {
    eCharacter = 0,
    eReturn = 1,
    eSpace = 2,
    eTab = 3,
    eEscape = 4,
    eShift = 5,
    eAlt = 6,
    eUp = 7,
    eDown = 8,
    eLeft = 9,
    eRight = 10,
    ePageUp = 11,
    ePageDown = 12,
    eDelete = 13,
    eBackspace = 14,
    eOther = 15,
  };

  virtual EKey GetKey() const = 0;
  // The character of WM_CHAR; 0xFF for other key messages.
  virtual char GetCharacter() const = 0;
  virtual bool IsKeyDown(int key) const = 0;
  virtual int GetRepeatCount() const = 0;
};

class IHotKeyEvent : public virtual IEvent
{
public:
  virtual UINT GetKey() const = 0;       // virtual-key code
  virtual UINT GetModifiers() const = 0; // MOD_ALT, MOD_CONTROL, MOD_SHIFT, MOD_WIN bits
};

class IWindowCreateEvent : public virtual IEvent
{
public:
  virtual Core::C2DRectangle GetCreateRectangle() const = 0;
};

} // namespace GUI
} // namespace Zentu
