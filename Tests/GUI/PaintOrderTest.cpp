// What a transparent child paints first, and erasing through the widget's graphics.

#include "GUITestSupport.h"

#include "Zentu/Graphics/2DGraphicsBase.h"
#include "Zentu/Graphics/DrawSurface.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace GUITest;
using Strings = std::vector<std::string>;

namespace {

// Logs each draw under its name and fills what it is asked to paint.
class CLoggingGraphics : public Graphics::C2DGraphicsBase
{
public:
  CLoggingGraphics(std::string name, Strings& log, bool transparent)
    : m_name(std::move(name)), m_log(log), m_transparent(transparent)
  {
  }

  // The name goes into the log before the nested message is sent, so an erase that drew again from
  // inside this call would show as a second entry.
  void Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* region) const override
  {
    m_log.push_back(m_name);
    if (reenter != nullptr)
      nestedAnswer = SendMessageA(reenter, WM_ERASEBKGND, reinterpret_cast<WPARAM>(surface.GetDC()), 0);
    surface.SetBackgroundColor(Graphics::CRGBColor(10, 20, 30));
    surface.FillRectangle(GetDrawRectangle(region));
  }
  bool HitTest(Core::C2DPoint const&) const override { return true; }
  bool IsTransparent() const override { return m_transparent; }

  HWND reenter = nullptr;
  // Mutable because Draw is const; it starts at -1, so a nested message that was never sent cannot
  // pass for the answer 1.
  mutable LRESULT nestedAnswer = -1;

private:
  std::string m_name;
  // A reference to the test's one list, so draws of several widgets line up in a single order; the
  // list has to outlive the widgets.
  Strings& m_log;
  bool m_transparent;
};

class CLoggingWidget : public CWidget
{
public:
  CLoggingWidget(std::string name, Strings& log, bool transparent = false)
    : m_graphics(std::move(name), log, transparent)
  {
  }
  bool CreateNativeWindow(IWidget& parent) override { return CreateChildWindow(parent, false, 0); }
  Graphics::I2DGraphics* GetGraphics() override { return &m_graphics; }
  CLoggingGraphics& Graphics() { return m_graphics; }

private:
  CLoggingGraphics m_graphics;
};

TEST(PaintOrderTest, ATransparentChildPaintsItsParentThenTheSiblingsBelowFromTheBottomThenItself)
{
  Strings log;
  CHostWindow host;
  CLoggingWidget parent("parent", log);
  CLoggingWidget lower("lower", log);
  CLoggingWidget upper("upper", log);
  CLoggingWidget glass("glass", log, true);
  CreateIn(parent, host.Widget(), 0, 0, 150, 120);
  CreateIn(lower, parent, 10, 10, 60, 60);
  CreateIn(upper, parent, 40, 40, 60, 60);
  CreateIn(glass, parent, 30, 30, 50, 50);
  Pump();
  // Creation and the first pump may paint too; those entries must not count below.
  log.clear();

  // In the parent's coordinates glass covers 30 to 80 both ways, which overlaps lower (10 to 70)
  // and upper (40 to 100), so both belong in its background.
  glass.Invalidate(Core::C2DRectangle(0, 0, 50, 50));
  Pump();
  EXPECT_EQ(log, (Strings{"parent", "lower", "upper", "glass"}));

  // An opaque sibling repainted under the glass repaints the glass over it too (the two
  // windows paint in either order).
  log.clear();
  lower.Invalidate(Core::C2DRectangle(25, 25, 10, 10));
  Pump();
  // Four entries come from the glass and one from lower's own repaint. The parent does not repaint
  // for itself, so "parent" marks where the glass's run starts: index 0 or 1.
  ASSERT_EQ(log.size(), 5u);
  auto const glassPaint = std::find(log.begin(), log.end(), "parent");
  ASSERT_LE(glassPaint + 4, log.end());
  EXPECT_EQ(Strings(glassPaint, glassPaint + 4), (Strings{"parent", "lower", "upper", "glass"}));
  EXPECT_EQ(std::count(log.begin(), log.end(), "lower"), 2);
}

TEST(PaintOrderTest, ANestedEraseAnswersErasedWithoutDrawing)
{
  Strings log;
  CHostWindow host;
  CLoggingWidget widget("widget", log);
  widget.SetEraseBackground(true);
  CreateIn(widget, host.Widget(), 0, 0, 20, 20);
  Pump();
  // Set only after the first pump, so the erase sent below is the one that nests.
  widget.Graphics().reenter = widget.GetHandle();
  log.clear();
  HDC const dc = GetDC(widget.GetHandle());
  EXPECT_EQ(SendMessageA(widget.GetHandle(), WM_ERASEBKGND, reinterpret_cast<WPARAM>(dc), 0), 1);
  ReleaseDC(widget.GetHandle(), dc);
  EXPECT_EQ(log, (Strings{"widget"}));
  EXPECT_EQ(widget.Graphics().nestedAnswer, 1);
  widget.Graphics().reenter = nullptr;
}

} // namespace
