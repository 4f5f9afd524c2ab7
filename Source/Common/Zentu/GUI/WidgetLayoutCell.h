#pragma once
// Layout cells that stand for widgets: each takes its widget's natural size as its own (read
// once, at its first size computation), and when arranged moves, resizes and shows or hides the
// widget; the cells of the widget's children are laid out inside it. The cells never own their
// widgets. GUI thread only.

#include "Zentu/GUI/GUIObject.h"
#include "Zentu/GUI/LightWidgetInterface.h"
#include "Zentu/Layout/GroupLayoutCell.h"

namespace Zentu {
namespace GUI {

// For a light widget: the children's cells are placed in the widget's own coordinates.
class CLightWidgetLayoutCell : public Layout::CGroupLayoutCell
{
public:
  // The widget must outlive the cell's layout work.
  CLightWidgetLayoutCell(ILightWidget& widget, int hMargin, int vMargin, int spacing, Layout::ELayoutType type);
  ~CLightWidgetLayoutCell() override;

  // Sets the size-given flag; relayouts only on a change.
  void SetFixedSize(Core::C2DPoint const& size) override;
  // The visibility asked for the widget; it shows only while the cell is shown too.
  virtual void SetWidgetVisible(bool visible);
  virtual bool GetWidgetVisible() const { return m_requestedVisible; }

  void ComputeSize() override;
  void Arrange(Core::C2DPoint const& origin) override;

  ILightWidget& GetWidget() const { return m_widget; }

private:
  ILightWidget& m_widget;
  bool m_sizeGiven = false;
  bool m_requestedVisible;
};

// For a native widget: an outer group of the widget's window size holds an inner group, placed
// at the client-area origin, with the cells of the widget's children.
class CWidgetLayoutCell : public Layout::CGroupLayoutCell
{
public:
  // The widget must outlive the cell's layout work.
  CWidgetLayoutCell(IWidget& widget, int hMargin, int vMargin, int spacing, Layout::ELayoutType type);
  ~CWidgetLayoutCell() override;

  // The inner group's RemoveCell (cell, destroy).
  virtual void RemoveChildCell(Layout::ILayoutCell* cell);
  virtual void SetWidgetVisible(bool visible);
  virtual bool GetWidgetVisible() const { return m_requestedVisible; }
  // Its position in its host is added to the widget's (null: none).
  void SetReferenceWidget(IWidgetBase* reference) { m_reference = reference; }

  // On the inner group.
  Layout::ILayoutOptions* AddCell(Layout::ILayoutCell* cell, Layout::ILayoutOptions const* options,
                                  bool owned) override;
  void SetInternalAlignment(int hAlign, int vAlign) override;
  void Clear() override;
  // On the outer group.
  void SetFixedSize(Core::C2DPoint const& size) override;
  void ComputeSize() override;
  void Arrange(Core::C2DPoint const& origin) override;

  IWidget& GetWidget() const { return m_widget; }
  Layout::CGroupLayoutCell& GetInnerGroup() { return m_inner; }

private:
  IWidget& m_widget;
  IWidgetBase* m_reference = nullptr;
  Layout::CGroupLayoutCell m_inner;
  bool m_sizeGiven = false;
  bool m_requestedVisible;
};

} // namespace GUI
} // namespace Zentu
