#pragma once
// How a group arranges its children, and the options one child carries inside its group:
// alignment, a fixed position, a size relative to the group and a share of the free space.

#include "Zentu/Core/EventProvider.h"

namespace Zentu {
namespace Layout {

enum ELayoutType
{
  kHorizontal = 0, // side by side, left to right
  kVertical = 1,   // top to bottom
  kStack = 2,      // every child in the same area
};

// Alignment of a child in its group, and of the block of children in a larger group.
enum EAlign
{
  kAlignStart = 0, // left or top
  kAlignCenter = 1,
  kAlignEnd = 2, // right or bottom
};

class ILayoutOptions
{
public:
  virtual void SetVAlign(int align) = 0;
  virtual void SetHAlign(int align) = 0;
  // A fixed position replaces the running position of the group; it cannot be cleared.
  virtual void SetHPosition(int x) = 0;
  virtual void SetVPosition(int y) = 0;
  // A value >= 0 is a fraction of the group's inner size; a negative value leaves it unset.
  virtual void SetRelativeWidth(float fraction) = 0;
  virtual void SetRelativeHeight(float fraction) = 0;
  // The child's share of the free space along the group's axis; 0 takes none.
  virtual void SetFlex(float flex) = 0;
  virtual int GetVAlign() const = 0;
  virtual int GetHAlign() const = 0;
  // The fixed position, and whether one is set.
  virtual int GetHPosition(bool* isSet = nullptr) const = 0;
  virtual int GetVPosition(bool* isSet = nullptr) const = 0;
  virtual float GetRelativeWidth() const = 0;
  virtual float GetRelativeHeight() const = 0;
  virtual float GetFlex() const = 0;
  // Notified after any option changed.
  virtual Core::IEventProvider& GetChangeEvent() = 0;
  virtual ~ILayoutOptions() = default;
};

// Setters notify only on a real change. Copies take the values, not the listeners.
class CLayoutOptions : public virtual ILayoutOptions
{
public:
  CLayoutOptions() = default;
  CLayoutOptions(CLayoutOptions const& other);
  CLayoutOptions& operator=(CLayoutOptions const& other);
  ~CLayoutOptions() override = default;

  void SetVAlign(int align) override;
  void SetHAlign(int align) override;
  void SetHPosition(int x) override;
  void SetVPosition(int y) override;
  void SetRelativeWidth(float fraction) override;
  void SetRelativeHeight(float fraction) override;
  void SetFlex(float flex) override;
  int GetVAlign() const override { return m_vAlign; }
  int GetHAlign() const override { return m_hAlign; }
  int GetHPosition(bool* isSet = nullptr) const override;
  int GetVPosition(bool* isSet = nullptr) const override;
  float GetRelativeWidth() const override { return m_relativeWidth; }
  float GetRelativeHeight() const override { return m_relativeHeight; }
  float GetFlex() const override { return m_flex; }
  Core::IEventProvider& GetChangeEvent() override { return m_changeEvent; }

  bool HasHPosition() const { return m_hasX; }
  bool HasVPosition() const { return m_hasY; }
  bool HasRelativeWidth() const { return m_relativeWidth >= 0.0f; }
  bool HasRelativeHeight() const { return m_relativeHeight >= 0.0f; }

private:
  template <class T>
  void Change(T& field, T value);

  int m_hAlign = kAlignCenter;
  int m_vAlign = kAlignCenter;
  int m_x = 0;
  int m_y = 0;
  bool m_hasX = false;
  bool m_hasY = false;
  float m_relativeWidth = -1.0f;
  float m_relativeHeight = -1.0f;
  float m_flex = 0.0f;
  Core::CEventProvider m_changeEvent;
};

} // namespace Layout
} // namespace Zentu
