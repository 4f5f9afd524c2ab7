#pragma once
// A leaf cell of a given size that records where it was arranged.

#include "Zentu/Layout/LayoutCell.h"

namespace Zentu {
namespace Layout {
namespace Testing {

class CLeafCell : public CLayoutCell
{
public:
  CLeafCell(int width, int height, bool* destroyed = nullptr) : m_natural(width, height), m_destroyed(destroyed)
  {
    SetSize(m_natural);
  }
  // Taken as the cell's size at its next ComputeSize.
  void SetNaturalSize(Core::C2DPoint const& size) { m_natural = size; }
  ~CLeafCell() override
  {
    if (m_destroyed != nullptr)
      *m_destroyed = true;
  }

  void ComputeSize() override
  {
    SetSize(m_natural);
    Dirty().ClearDirty();
  }
  void Arrange(Core::C2DPoint const& origin) override
  {
    SetOrigin(origin);
    ++arranged;
  }

  int arranged = 0;

private:
  Core::C2DPoint m_natural;
  bool* m_destroyed;
};

} // namespace Testing
} // namespace Layout
} // namespace Zentu
