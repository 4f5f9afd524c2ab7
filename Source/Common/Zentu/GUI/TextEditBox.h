#pragma once
// A single-line edit box over the system "Edit" class that edits a text object: every change
// of the object reaches the control, typing writes the object back (at once with
// update-on-change, else when Return commits or the focus leaves), focus brackets the edit with
// Capture and Release, and Return commits. Text typed and not yet written stays on display over
// changes of the object.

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
  void SetUpdateOnChange(bool update) { m_updateOnChange = update; }
  // Takes effect at the next creation.
  void SetClientEdge(bool edge) { m_clientEdge = edge; }
  // Notified when Return is typed.
  Core::IEventProvider& GetCommitEvent() { return m_commitEvent; }

  void InvalidateAll() override;
  bool CreateNativeWindow(IWidget& parent) override;
  void DispatchNativeEvent(INativeEvent& event) override;

private:
  void WriteBack();
  void SetColour(Graphics::CRGBColor& colour, Graphics::CRGBColor const& value, bool deleteBrush);
  LRESULT ColourMessage(INativeEvent const& event);
  void DeleteBrush();

  DataModel::TICaptureValue<char const*>& m_text;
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
