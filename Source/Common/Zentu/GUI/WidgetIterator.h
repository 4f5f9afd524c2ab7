#pragma once
// The child windows of a native widget, from the top of the z-order down; foreign windows
// come as adapters.

#include "Zentu/Containers/Iterator.h"
#include "Zentu/GUI/GUIObject.h"

namespace Zentu {
namespace GUI {

class CWidgetIterator : public virtual Containers::IIterator<IWidget>
{
public:
  explicit CWidgetIterator(IWidget& parent) : m_parent(parent) {}

  bool IsDone() const override { return m_current == nullptr; }
  void Stop() override { m_current = nullptr; }
  void First() override;
  void Next() override;
  IWidget const* Get() const override { return m_current; }
  IWidget* Get() override { return m_current; }

  // The bottom child; then upwards.
  void Last();
  void Previous();

private:
  void MoveTo(HWND window);

  IWidget& m_parent;
  IWidget* m_current = nullptr;
};

} // namespace GUI
} // namespace Zentu
