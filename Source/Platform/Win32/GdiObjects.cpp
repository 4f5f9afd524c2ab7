#include "Platform/Win32/GdiObjects.h"

#include <unordered_map>

namespace Win32StandIn {

namespace {

struct CTable
{
  std::unordered_map<UINT_PTR, std::unique_ptr<CGdiObject>> objects;
  UINT_PTR next = 0x10000;
  HGDIOBJ stock[NULL_PEN + 1] = {};
  HBITMAP defaultBitmap = nullptr;
};

HGDIOBJ Insert(CTable& table, std::unique_ptr<CGdiObject> object)
{
  UINT_PTR const key = table.next;
  table.next += 4;
  table.objects.emplace(key, std::move(object));
  return reinterpret_cast<HGDIOBJ>(key);
}

std::unique_ptr<CGdiObject> StockPen(UINT style, COLORREF color)
{
  auto pen = std::make_unique<CPenObject>();
  pen->log = LOGPEN{style, POINT{0, 0}, color};
  pen->stock = true;
  return pen;
}

std::unique_ptr<CGdiObject> StockBrush(UINT style, COLORREF color)
{
  auto brush = std::make_unique<CBrushObject>();
  brush->log = LOGBRUSH{style, color, 0};
  brush->stock = true;
  return brush;
}

CTable& Table()
{
  static CTable table = [] {
    CTable t;
    t.stock[WHITE_BRUSH] = Insert(t, StockBrush(BS_SOLID, 0xFFFFFF));
    t.stock[LTGRAY_BRUSH] = Insert(t, StockBrush(BS_SOLID, 0xC0C0C0));
    t.stock[GRAY_BRUSH] = Insert(t, StockBrush(BS_SOLID, 0x808080));
    t.stock[DKGRAY_BRUSH] = Insert(t, StockBrush(BS_SOLID, 0x404040));
    t.stock[BLACK_BRUSH] = Insert(t, StockBrush(BS_SOLID, 0x000000));
    t.stock[NULL_BRUSH] = Insert(t, StockBrush(BS_NULL, 0));
    t.stock[WHITE_PEN] = Insert(t, StockPen(PS_SOLID, 0xFFFFFF));
    t.stock[BLACK_PEN] = Insert(t, StockPen(PS_SOLID, 0x000000));
    t.stock[NULL_PEN] = Insert(t, StockPen(PS_NULL, 0));
    auto bitmap = std::make_unique<CBitmapObject>();
    bitmap->width = bitmap->height = 1;
    bitmap->bitsPixel = 1;
    bitmap->stride = 2;
    bitmap->bits.assign(2, 0);
    bitmap->stock = true;
    t.defaultBitmap = static_cast<HBITMAP>(Insert(t, std::move(bitmap)));
    return t;
  }();
  return table;
}

} // namespace

std::recursive_mutex& GdiLock()
{
  static std::recursive_mutex lock;
  return lock;
}

namespace {

COLORREF FromQuad(RGBQUAD const& quad)
{
  return COLORREF(quad.rgbRed) | COLORREF(quad.rgbGreen) << 8 | COLORREF(quad.rgbBlue) << 16;
}

// Index of the palette entry nearest to the colour (first of equals).
std::size_t Nearest(std::vector<RGBQUAD> const& palette, BYTE r, BYTE g, BYTE b)
{
  std::size_t best = 0;
  long bestDistance = -1;
  for (std::size_t i = 0; i < palette.size(); ++i)
  {
    long const dr = long(palette[i].rgbRed) - r;
    long const dg = long(palette[i].rgbGreen) - g;
    long const db = long(palette[i].rgbBlue) - b;
    long const distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance)
    {
      best = i;
      bestDistance = distance;
    }
  }
  return best;
}

} // namespace

COLORREF CBitmapObject::Read(LONG x, LONG y)
{
  BYTE const* row = Row(y);
  switch (bitsPixel)
  {
  case 32:
  case 24: {
    BYTE const* p = row + std::size_t(x) * (bitsPixel / 8);
    return COLORREF(p[2]) | COLORREF(p[1]) << 8 | COLORREF(p[0]) << 16;
  }
  case 16: {
    unsigned const v = unsigned(row[std::size_t(x) * 2]) | unsigned(row[std::size_t(x) * 2 + 1]) << 8;
    return COLORREF((v >> 10 & 0x1F) << 3) | COLORREF((v >> 5 & 0x1F) << 3) << 8 | COLORREF((v & 0x1F) << 3) << 16;
  }
  case 8: {
    BYTE const index = row[x];
    return index < palette.size() ? FromQuad(palette[index]) : 0;
  }
  default: {
    std::size_t const index = (row[x >> 3] >> (7 - (x & 7))) & 1;
    if (!palette.empty())
      return index < palette.size() ? FromQuad(palette[index]) : 0;
    return index ? 0xFFFFFF : 0;
  }
  }
}

void CBitmapObject::Write(LONG x, LONG y, COLORREF color)
{
  BYTE* row = Row(y);
  BYTE const r = BYTE(color & 0xFF);
  BYTE const g = BYTE((color >> 8) & 0xFF);
  BYTE const b = BYTE((color >> 16) & 0xFF);
  switch (bitsPixel)
  {
  case 32:
  case 24: {
    BYTE* p = row + std::size_t(x) * (bitsPixel / 8);
    p[0] = b;
    p[1] = g;
    p[2] = r;
    if (bitsPixel == 32)
      p[3] = 0xFF; // an opaque write (see Gdi.h)
    return;
  }
  case 16: {
    unsigned const v = unsigned(r & 0xF8) << 7 | unsigned(g & 0xF8) << 2 | unsigned(b) >> 3;
    row[std::size_t(x) * 2] = BYTE(v & 0xFF);
    row[std::size_t(x) * 2 + 1] = BYTE(v >> 8);
    return;
  }
  case 8:
    row[x] = BYTE(Nearest(palette, r, g, b));
    return;
  default: {
    BYTE const mask = BYTE(0x80 >> (x & 7));
    bool const set = palette.empty() ? unsigned(r) + 2u * g + b >= 512u : Nearest(palette, r, g, b) == 1;
    if (set)
      row[x >> 3] |= mask;
    else
      row[x >> 3] &= BYTE(~mask);
  }
  }
}

void CBitmapObject::WriteCovered(LONG x, LONG y, COLORREF color, unsigned coverage)
{
  unsigned const under = bitsPixel == 32 ? Row(y)[std::size_t(x) * 4 + 3] : 255u;
  Write(x, y, color);
  if (bitsPixel == 32)
    Row(y)[std::size_t(x) * 4 + 3] = BYTE(coverage + (under * (255u - coverage) + 127u) / 255u);
}

HGDIOBJ Register(std::unique_ptr<CGdiObject> object)
{
  return Insert(Table(), std::move(object));
}

CGdiObject* Find(HGDIOBJ handle)
{
  CTable& table = Table();
  auto found = table.objects.find(reinterpret_cast<UINT_PTR>(handle));
  if (found == table.objects.end() || found->second->deletePending)
    return nullptr;
  return found->second.get();
}

CGdiObject* FindHeld(HGDIOBJ handle)
{
  CTable& table = Table();
  auto found = table.objects.find(reinterpret_cast<UINT_PTR>(handle));
  return found == table.objects.end() ? nullptr : found->second.get();
}

HGDIOBJ Stock(int index)
{
  if (index < 0 || index > NULL_PEN)
    return nullptr;
  return Table().stock[index];
}

HBITMAP DefaultBitmap()
{
  return Table().defaultBitmap;
}

void Hold(HGDIOBJ handle)
{
  CTable& table = Table();
  auto found = table.objects.find(reinterpret_cast<UINT_PTR>(handle));
  if (found != table.objects.end())
    ++found->second->holders;
}

void Release(HGDIOBJ handle)
{
  CTable& table = Table();
  auto found = table.objects.find(reinterpret_cast<UINT_PTR>(handle));
  if (found == table.objects.end())
    return;
  CGdiObject& object = *found->second;
  if (--object.holders <= 0 && object.deletePending)
    table.objects.erase(found);
}

void HoldState(CDCState const& state)
{
  Hold(state.pen);
  Hold(state.brush);
  Hold(state.bitmap);
  Hold(state.font);
}

void ReleaseState(CDCState const& state)
{
  Release(state.pen);
  Release(state.brush);
  Release(state.bitmap);
  Release(state.font);
}

bool Erase(HGDIOBJ handle)
{
  return Table().objects.erase(reinterpret_cast<UINT_PTR>(handle)) != 0;
}

} // namespace Win32StandIn
