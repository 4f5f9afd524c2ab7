/*
 * Defines the GDI text calls inside the test program, so that calls to them arrive here first and
 * are then forwarded to the library's own version. Each call is charged by its length while a
 * CGdiTextCount lives, and fails without being forwarded once the budget is passed. The total, the
 * budget and the switch are shared by the whole process, so two counters must not overlap: the
 * second would reset the first's total, and whichever ended first would stop the counting for
 * both.
 */
#include "SkinEngine/UI/GdiTextCount.h"

#include "Platform/Win32/Gdi.h"

#include <dlfcn.h>

#include <atomic>
#include <cstring>
#include <type_traits>

namespace ZentuTest {
namespace {

std::atomic<bool> counting{false};
std::atomic<std::size_t> characters{0};
std::atomic<std::size_t> budget{0};

// The stand-in's own definition, found past this program's: by its mangled name, which the
// declarations below pin down (a changed signature no longer compiles here).
template <class Function>
Function Real(const char* mangled)
{
  // RTLD_NEXT starts the search after the object holding this code, so it does not find the
  // definitions below and recurse; the result is null when no later library has the name.
  return reinterpret_cast<Function>(dlsym(RTLD_NEXT, mangled));
}

using TextOutCall = BOOL (*)(HDC, int, int, char const*, int);
using TextExtentCall = BOOL (*)(HDC, char const*, int, SIZE*);
using DrawTextCall = int (*)(HDC, char const*, int, RECT*, UINT);

TextOutCall RealTextOut()
{
  // Looked up on first use and then kept, a null result included.
  static const TextOutCall real = Real<TextOutCall>("_Z8TextOutAP5HDC__iiPKci");
  return real;
}

TextExtentCall RealTextExtent()
{
  static const TextExtentCall real = Real<TextExtentCall>("_Z21GetTextExtentPoint32AP5HDC__PKciP4SIZE");
  return real;
}

DrawTextCall RealDrawText()
{
  static const DrawTextCall real = Real<DrawTextCall>("_Z9DrawTextAP5HDC__PKciP4RECTj");
  return real;
}

// False once a live count has gone past its budget.
bool Charge(char const* text, int count)
{
  if (!counting)
    return true;
  // A negative count stands for a terminated string: -1 with "abc" charges 3, and a null text
  // charges 0.
  const std::size_t length = count >= 0 ? static_cast<std::size_t>(count) : (text != nullptr ? std::strlen(text) : 0);
  // fetch_add returns the total before this call. With 8 counted and a budget of 10, a call of 3
  // gives 11 and is refused, yet the 3 stays in the total so that the overrun shows.
  return characters.fetch_add(length) + length <= budget;
}

} // namespace

CGdiTextCount::CGdiTextCount(std::size_t limit)
{
  characters = 0;
  budget = limit;
  // Switched on last, so that no call is charged against the previous counter's total or budget.
  counting = true;
}

CGdiTextCount::~CGdiTextCount()
{
  counting = false;
}

std::size_t CGdiTextCount::Characters() const
{
  return characters;
}

bool CGdiTextCount::IsAvailable()
{
  return RealTextOut() != nullptr && RealTextExtent() != nullptr && RealDrawText() != nullptr;
}

} // namespace ZentuTest

static_assert(std::is_same_v<decltype(&TextOutA), ZentuTest::TextOutCall>);
static_assert(std::is_same_v<decltype(&GetTextExtentPoint32A), ZentuTest::TextExtentCall>);
static_assert(std::is_same_v<decltype(&DrawTextA), ZentuTest::DrawTextCall>);

BOOL TextOutA(HDC hdc, int x, int y, char const* text, int count)
{
  const ZentuTest::TextOutCall real = ZentuTest::RealTextOut();
  if (real == nullptr || !ZentuTest::Charge(text, count))
    return FALSE;
  return real(hdc, x, y, text, count);
}

BOOL GetTextExtentPoint32A(HDC hdc, char const* text, int count, SIZE* size)
{
  const ZentuTest::TextExtentCall real = ZentuTest::RealTextExtent();
  if (real == nullptr || !ZentuTest::Charge(text, count))
    return FALSE;
  return real(hdc, text, count, size);
}

int DrawTextA(HDC hdc, char const* text, int count, RECT* rect, UINT format)
{
  const ZentuTest::DrawTextCall real = ZentuTest::RealDrawText();
  if (real == nullptr || !ZentuTest::Charge(text, count))
    return 0;
  return real(hdc, text, count, rect, format);
}
