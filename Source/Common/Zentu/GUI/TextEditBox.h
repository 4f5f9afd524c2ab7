#pragma once
// A single-line edit box over the system "Edit" class that edits a text object: every change
// of the object reaches the control, typing writes the object back (at once with
// update-on-change, else when Return commits or the focus leaves), and Return commits. Text typed
// and not yet written stays on display over changes of the object.
// The gesture: a box that writes as it is typed holds it from the focus coming to the focus
// going; one that writes only what is entered holds nothing while the person types, and each
// entry is a gesture of its own around its one write, so that a host recording the object while
// it is held records the value entered, not the old one for as long as the box is open.

#include "Zentu/Core/Command.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/DataModel/CaptureText.h"
#include "Zentu/GUI/NativeControl.h"
#include "Zentu/Graphics/RGBColor.h"

#include <memory>
#include <string>

namespace Zentu {
namespace Graphics {
class IFont;
}
namespace GUI {

namespace Widgets {

// GUI thread only. The text object must outlive the widget.
class CTextEditBoxBase : public CWidget
{
public:
  explicit CTextEditBoxBase(DataModel::TICaptureValue<char const*>& text);
  ~CTextEditBoxBase() override;

  // The control's current text (the object's text while no window exists).
  char const* GetText();
  void SetText(char const* text);
  void SetFont(Graphics::IFont const& font);
  void SelectAll();
  // Drops what was typed and not yet written: the object's text is shown again.
  void Revert();
  void SetTextColour(uint8_t red, uint8_t green, uint8_t blue);
  void SetBackgroundColour(uint8_t red, uint8_t green, uint8_t blue);
  void SetTextBackgroundColour(uint8_t red, uint8_t green, uint8_t blue);
  // Takes effect at the next focus.
  void SetUpdateOnChange(bool update) { m_updateOnChange = update; }
  // What the box's gestures capture and release: the text object unless told otherwise (a
  // control whose gestures make undo steps, for one). It must outlive the box.
  void SetGesture(Core::ICapture& gesture) { m_gesture = &gesture; }
  // Takes effect at the next creation.
  void SetClientEdge(bool edge) { m_clientEdge = edge; }
  // Notified when Return is typed.
  Core::IEventProvider& GetCommitEvent() { return m_commitEvent; }

  void InvalidateAll() override;
  bool CreateNativeWindow(IWidget& parent) override;
  void DispatchNativeEvent(INativeEvent& event) override;

private:
  // What was typed and not yet written, written; a gesture of its own unless the focus holds one.
  void WriteBack();
  void EndFocusGesture();
  void SetColour(Graphics::CRGBColor& colour, Graphics::CRGBColor const& value, bool deleteBrush);
  LRESULT ColourMessage(INativeEvent const& event);
  void DeleteBrush();

  DataModel::TICaptureValue<char const*>& m_text;
  Core::ICapture* m_gesture;
  // Captured by the focus (a box that writes as typed), until the focus goes.
  bool m_heldWhileFocused = false;
  Core::TCommand<CTextEditBoxBase> m_textChanged;
  std::string m_buffer;
  bool m_busy = false;
  // Typed since the object's text was last shown or written.
  bool m_typed = false;
  bool m_updateOnChange = true;
  Core::CEventProvider m_commitEvent;
  Graphics::CRGBColor m_textColour;
  Graphics::CRGBColor m_backgroundColour;
  Graphics::CRGBColor m_textBackgroundColour;
  HBRUSH m_brush = nullptr;
  std::unique_ptr<Graphics::IFont> m_font;
  bool m_clientEdge = true;
};

// The text object of a CTextEditBox, built before the edit box base that refers to it.
struct CTextEditBoxText
{
  DataModel::CCaptureText ownText;
};

// Edits a text object of its own, created empty.
class CTextEditBox : private CTextEditBoxText, public CTextEditBoxBase
{
public:
  CTextEditBox();
  ~CTextEditBox() override;
  DataModel::CCaptureText& GetTextObject() { return ownText; }
};

} // namespace Widgets
} // namespace GUI
} // namespace Zentu
