#pragma once

// A bar meter drawn from two image catalogs: the empty part of the bar cut from one, the full
// part from the other, split at a fraction of the bar's length, each image cut in place (never
// scaled). Window thread only.

#include "Zentu/Graphics/2DGraphicsBase.h"
#include "Zentu/Graphics/ImageCatalog.h"

namespace Zentu {
namespace DataModel {
namespace GUIWidgets {

class CMultiBitmapLinearDrawer : public Graphics::C2DGraphicsBase
{
public:
  CMultiBitmapLinearDrawer() = default;
  ~CMultiBitmapLinearDrawer() override;

  // Each setter repaints the whole bar on a change only. The fraction is kept in [0, 1], NaN
  // as 0.
  void SetFraction(float fraction);
  float GetFraction() const { return m_fraction; }
  void SetSlot(int slot) { Change(m_slot, slot); }
  int GetSlot() const { return m_slot; }
  // Swaps the roles of the two catalogs.
  void SetInverted(bool inverted) { Change(m_inverted, inverted); }
  bool IsInverted() const { return m_inverted; }
  // Fills from left to right instead of from bottom to top.
  void SetHorizontal(bool horizontal) { Change(m_horizontal, horizontal); }
  bool IsHorizontal() const { return m_horizontal; }
  // Pixels outside the fill range at the start (left or bottom) and at the end (right or top).
  void SetMarginBefore(int pixels) { Change(m_marginBefore, pixels); }
  int GetMarginBefore() const { return m_marginBefore; }
  void SetMarginAfter(int pixels) { Change(m_marginAfter, pixels); }
  int GetMarginAfter() const { return m_marginAfter; }

  Graphics::CImageCatalog& GetFirstCatalog() { return m_first; }
  Graphics::CImageCatalog& GetSecondCatalog() { return m_second; }
  // The catalogs that currently play each role, for loading images.
  Graphics::CImageCatalog& GetEmptyCatalog() { return m_inverted ? m_second : m_first; }
  Graphics::CImageCatalog& GetFullCatalog() { return m_inverted ? m_first : m_second; }
  Graphics::CImageCatalog const& GetEmptyCatalog() const { return m_inverted ? m_second : m_first; }
  Graphics::CImageCatalog const& GetFullCatalog() const { return m_inverted ? m_first : m_second; }
  // Gives both catalogs that many slots.
  void SetSlotCount(int count);

  // The largest width and the largest height over both catalogs, taken apart.
  Core::C2DPoint GetMaxImageSize() const;
  void UpdateSize() { SetSize(GetMaxImageSize()); }

  void Draw(Graphics::IDrawSurface& surface, Graphics::ISimple2DRegion const* region) const override;
  // Tested against the image drawn at the point, so the filled part answers where it shows.
  bool HitTest(Core::C2DPoint const& point) const override;
  // Opaque only when both catalogs hold an opaque image in the current slot.
  bool IsTransparent() const override;

private:
  struct CPart
  {
    Core::C2DRectangle rectangle;
    bool full;
  };
  static constexpr int kParts = 4;
  // The margins and both parts of the bar, in drawing order.
  void GetParts(CPart (&parts)[kParts]) const;

  Graphics::CDynamicImageCatalog m_first;
  Graphics::CDynamicImageCatalog m_second;
  float m_fraction = 0.0f;
  int m_slot = 0;
  bool m_inverted = false;
  bool m_horizontal = false;
  int m_marginBefore = 0;
  int m_marginAfter = 0;
};

} // namespace GUIWidgets
} // namespace DataModel
} // namespace Zentu
