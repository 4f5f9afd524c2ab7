#pragma once
// A drop-down list over the system "ComboBox" class; derived classes give the events handler.

#include "Zentu/GUI/NativeControl.h"

#include <memory>

namespace Zentu {
namespace Graphics {
class IFont;
}
namespace GUI {

class IDropDownListEventsHandler
{
public:
  virtual void OnSelectionAccepted() = 0;
  virtual void OnSelectionChanged(int index) = 0;
  virtual void OnSelectionCancelled() = 0;
  virtual ~IDropDownListEventsHandler() = default;
};

namespace Widgets {

// GUI thread only.
class CDropDownListWidgetBase : public CWidget
{
public:
  CDropDownListWidgetBase();
  ~CDropDownListWidgetBase() override;

  virtual IDropDownListEventsHandler& GetEventsHandler() = 0;

  // Keeps a clone of the font.
  void SetFont(Graphics::IFont const& font);
  Graphics::IFont* GetFont() const { return m_font.get(); }
  int GetCount() const;
  int GetSelection() const; // -1 for none
  void SetSelection(int index);
  void AddString(char const* text);
  void InitStorage(int bytes);

  bool CreateNativeWindow(IWidget& parent) override;
  void DispatchNativeEvent(INativeEvent& event) override;

private:
  LRESULT Send(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

  std::unique_ptr<Graphics::IFont> m_font;
};

} // namespace Widgets
} // namespace GUI
} // namespace Zentu
