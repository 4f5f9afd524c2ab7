#pragma once
// The face of a top-level window of the toolkit.

#include "Zentu/Core/CharString.h"
#include "Zentu/GUI/GUIObject.h"

namespace Zentu {
namespace GUI {

class IDefaultButtonManager;

class IWindow
{
public:
  virtual HWND GetHandle() const = 0;
  virtual void SetTopMost(bool topMost) = 0;
  virtual void SetTitle(char const* title) = 0;
  virtual Core::CCharString GetTitle() const = 0;
  virtual IWidget* GetContentWidget() const = 0;
  // Not owned.
  virtual void SetContentWidget(IWidget* widget) = 0;
  virtual IDefaultButtonManager& GetDefaultButtonManager() = 0;
  virtual void SetCloseOnEscape(bool close) = 0;
  virtual ~IWindow() = default;
};

} // namespace GUI
} // namespace Zentu
