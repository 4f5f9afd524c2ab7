#pragma once
// Two native widgets whose own behaviour is only how they create their window: the isolation
// widget the editor places into the host's window (re-parented on every later opening), and
// the base of widgets that paint themselves and may want double clicks.

#include "Zentu/GUI/Widget.h"

namespace Zentu {
namespace GUI {

class CIsolationWidget : public CWidget
{
public:
  bool CreateNativeWindow(IWidget& parent) override;
  // In a window that is no framework widget (the host's).
  bool CreateInHandle(HWND parent);
};

class CCustomWidget : public CWidget
{
public:
  bool CreateNativeWindow(IWidget& parent) override;

protected:
  // Set by derived classes before creation: the window class gets CS_DBLCLKS.
  void SetDoubleClicks(bool doubleClicks) { m_doubleClicks = doubleClicks; }
  bool HasDoubleClicks() const { return m_doubleClicks; }

private:
  bool m_doubleClicks = false;
};

} // namespace GUI
} // namespace Zentu
