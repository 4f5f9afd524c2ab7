/*
 * Keeps GDI objects alive behind numeric handles and reads and writes bitmap pixels in five
 * depths. Register gives a new object the next handle and passes ownership to one global table;
 * Erase takes it out and destroys it. A device-context state counts as a holder of its pen, brush,
 * bitmap and font, and the last Release destroys an object whose deletion is pending. The stock
 * objects are built by whichever of Register, Stock or DefaultBitmap runs first. Table, counts and
 * handle counter do no locking themselves and rely on the recursive lock, whose sleeping and
 * waking half is here.
 */
#include "Platform/Win32/GdiObjects.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <utility>

namespace Win32StandIn {

CObjectMap g_gdiObjects;
CGdiLock g_gdiLock;

void CObjectMap::Insert(std::uintptr_t key, std::unique_ptr<CGdiObject> object)
{
  // With 1024 slots the 513th object triggers growth (2 * 513 > 1024). The free half is what ends
  // every probe loop. Growing comes before release(), so the object still has an owner if the
  // allocation throws.
  if (m_slots == nullptr || 2 * (m_count + 1) > m_mask + 1)
    Grow();
  Place(key, object.release());
  ++m_count;
}

bool CObjectMap::Erase(std::uintptr_t key)
{
  if (key == 0 || m_slots == nullptr)
    return false;
  std::size_t hole = (key >> 2) & m_mask;
  while (m_slots[hole].key != key)
  {
    if (m_slots[hole].key == 0)
      return false;
    hole = (hole + 1) & m_mask;
  }
  // Destroyed only on return, when the run is closed up and the count is right again.
  std::unique_ptr<CGdiObject> const erased(m_slots[hole].object);
  // Backward shift: every later entry of the run that may move into the hole does, so a
  // lookup never meets a gap before its entry.
  for (std::size_t i = (hole + 1) & m_mask; m_slots[i].key != 0; i = (i + 1) & m_mask)
  {
    std::size_t const home = (m_slots[i].key >> 2) & m_mask;
    // True when home lies cyclically after the hole and up to i, so a probe for the entry never
    // crosses the hole. With the hole at 5 and i at 7, home 6 stays and home 5 moves. The second
    // form covers a run that wraps past the last slot.
    bool const staysBehind = hole <= i ? (hole < home && home <= i) : (hole < home || home <= i);
    if (staysBehind)
      continue;
    m_slots[hole] = m_slots[i];
    hole = i;
  }
  m_slots[hole] = CSlot{};
  --m_count;
  return true;
}

void CObjectMap::Place(std::uintptr_t key, CGdiObject* object)
{
  std::size_t i = (key >> 2) & m_mask;
  while (m_slots[i].key != 0)
    i = (i + 1) & m_mask;
  m_slots[i] = CSlot{key, object};
}

void CObjectMap::Grow()
{
  // A power of two, and doubling keeps it one, so that count - 1 works as a bit mask.
  constexpr std::size_t kInitialSlots = 1024;
  CSlot* const old = m_slots;
  std::size_t const oldCount = old ? m_mask + 1 : 0;
  std::size_t const count = old ? 2 * oldCount : kInitialSlots;
  m_slots = new CSlot[count];
  m_mask = count - 1;
  // Entries must be placed afresh because the wider mask changes their home slots. Place leaves
  // m_count alone, as the number of objects is unchanged.
  for (std::size_t i = 0; i < oldCount; ++i)
    if (old[i].key != 0)
      Place(old[i].key, old[i].object);
  delete[] old;
}

namespace {

struct CTable
{
  // Only ever increases, so the handle of an erased object is not handed out again. The first
  // handle, 0x10000, has home slot 0 in a table of 1024, the next one slot 1.
  UINT_PTR next = 0x10000;
  HGDIOBJ stock[NULL_PEN + 1] = {};
  HBITMAP defaultBitmap = nullptr;
};

HGDIOBJ Insert(CTable& table, std::unique_ptr<CGdiObject> object)
{
  UINT_PTR const key = table.next;
  table.next += 4;
  g_gdiObjects.Insert(key, std::move(object));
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
  // The initializer passes t to Insert directly; going through Register would re-enter Table()
  // while its static is still being built.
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

void CGdiLock::Wait(int seen)
{
  // Marks the lock waited for before sleeping, so the unlock that frees it wakes a sleeper.
  if (seen != kWaitedFor)
    seen = m_state.exchange(kWaitedFor, std::memory_order_acquire);
  while (seen != kFree)
  {
    syscall(SYS_futex, reinterpret_cast<int*>(&m_state), FUTEX_WAIT_PRIVATE, kWaitedFor, nullptr, nullptr, 0);
    // Takes the lock as kWaitedFor even if nobody else sleeps: this thread cannot tell, and a
    // needless wake is cheaper than a lost one. The futex sleeps only while the state is still
    // kWaitedFor, so an unlock just before the call is not missed.
    seen = m_state.exchange(kWaitedFor, std::memory_order_acquire);
  }
}

void CGdiLock::Wake()
{
  syscall(SYS_futex, reinterpret_cast<int*>(&m_state), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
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
  // Negative means no entry seen yet; an empty palette yields index 0.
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
    // Five bits per channel, red highest. The low three bits come back as zero, so white written
    // as 0x7FFF reads as 0xF8F8F8.
    return COLORREF((v >> 10 & 0x1F) << 3) | COLORREF((v >> 5 & 0x1F) << 3) << 8 | COLORREF((v & 0x1F) << 3) << 16;
  }
  case 8: {
    BYTE const index = row[x];
    return index < palette.size() ? FromQuad(palette[index]) : 0;
  }
  default: {
    // The leftmost pixel is the highest bit: x = 10 is bit 5 of byte 1.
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
    // Without a palette, green counts double and the threshold is about half of the maximum 1020:
    // grey 128 gives 512 and sets the bit, grey 127 gives 508 and clears it.
    bool const set = palette.empty() ? unsigned(r) + 2u * g + b >= 512u : Nearest(palette, r, g, b) == 1;
    if (set)
      row[x >> 3] |= mask;
    else
      row[x >> 3] &= BYTE(~mask);
  }
  }
}

// Stores the colour as given, without blending; coverage (0 to 255) affects only the alpha of
// 32-bit bitmaps.
void CBitmapObject::WriteCovered(LONG x, LONG y, COLORREF color, unsigned coverage)
{
  // Must be read before Write, which sets alpha to 0xFF.
  unsigned const under = bitsPixel == 32 ? Row(y)[std::size_t(x) * 4 + 3] : 255u;
  Write(x, y, color);
  // Coverage over the old alpha, rounded: 128 over 128 gives 128 + 64 = 192, and 128 over 255
  // stays 255.
  if (bitsPixel == 32)
    Row(y)[std::size_t(x) * 4 + 3] = BYTE(coverage + (under * (255u - coverage) + 127u) / 255u);
}

HGDIOBJ Register(std::unique_ptr<CGdiObject> object)
{
  return Insert(Table(), std::move(object));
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
  if (CGdiObject* const object = FindHeld(handle))
    ++object->holders;
}

// May destroy the object, so pointers to it must not be used afterwards. Each call has to match
// one Hold.
void Release(HGDIOBJ handle)
{
  CGdiObject* const object = FindHeld(handle);
  if (object && --object->holders <= 0 && object->deletePending)
    Erase(handle);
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

// Destroys at once, whatever the holder count or stock flag; Release is the path that waits for
// the last holder. Returns false for an unknown handle.
bool Erase(HGDIOBJ handle)
{
  return g_gdiObjects.Erase(reinterpret_cast<UINT_PTR>(handle));
}

} // namespace Win32StandIn
