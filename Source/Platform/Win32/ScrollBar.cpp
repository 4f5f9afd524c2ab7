// The scroll bars of windows: ranges, pages and positions kept within their range.
#include "Platform/Win32/WindowState.h"

#include <algorithm>

namespace Win32StandIn {

// Once set through SetScrollInfo, max is at least min and position lies where a full page still
// fits. The track value is kept apart and is not clamped when injected.
struct CScrollBar
{
  int min = 0;
  int max = 0;
  UINT page = 0;
  int position = 0;
  int track = 0;
};

struct CScrollState
{
  CScrollBar bars[2]; // SB_HORZ, SB_VERT
};

namespace {

// The caller must hold the user lock while it uses the pointer. State is created on first use,
// even for a mere query.
CScrollBar* FindBar(HWND window, int bar)
{
  if (bar != SB_HORZ && bar != SB_VERT)
    return nullptr;
  CWindow* record = FindRecord(window);
  if (record == nullptr)
    return nullptr;
  if (!record->scroll)
    record->scroll = std::make_shared<CScrollState>();
  return &record->scroll->bars[bar];
}

// The last position leaves a full page in view: 0 to 99 with page 10 stops at 99 - 10 + 1 = 90.
// Page 0 allows up to max, and a page above the range is cut to it. The wider type keeps extreme
// limits from overflowing.
void Clamp(CScrollBar& bar)
{
  long long const range = static_cast<long long>(bar.max) - bar.min + 1;
  if (range > 0 && bar.page > static_cast<unsigned long long>(range))
    bar.page = static_cast<UINT>(range);
  long long last = bar.page > 0 ? static_cast<long long>(bar.max) - bar.page + 1 : bar.max;
  last = std::max<long long>(last, bar.min);
  bar.position = static_cast<int>(std::clamp<long long>(bar.position, bar.min, last));
}

} // namespace

// Creates no state, unlike FindBar: a window without scroll state reports zeros.
SCROLLINFO ScrollBarLocked(CWindow const& window, int bar)
{
  SCROLLINFO info{};
  info.cbSize = sizeof info;
  if (!window.scroll || (bar != SB_HORZ && bar != SB_VERT))
    return info;
  CScrollBar const& found = window.scroll->bars[bar];
  info.nMin = found.min;
  info.nMax = found.max;
  info.nPage = found.page;
  info.nPos = found.position;
  return info;
}

void InjectScroll(HWND window, int bar, int code, int trackPosition)
{
  {
    TUserLock lock(UserLock());
    CScrollBar* found = FindBar(window, bar);
    if (found == nullptr)
      return;
    found->track = trackPosition;
  }
  // Sent after the lock is released, so the window procedure does not run under it. The message
  // carries no position; a handler reads it with SIF_TRACKPOS.
  SendMessageA(window, bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, static_cast<WPARAM>(code & 0xFFFF), 0);
}

} // namespace Win32StandIn

using namespace Win32StandIn;

int SetScrollInfo(HWND window, int bar, SCROLLINFO const* info, BOOL /*redraw*/)
{
  TUserLock lock(UserLock());
  CScrollBar* found = FindBar(window, bar);
  if (found == nullptr || info == nullptr)
    return 0;
  if (info->fMask & SIF_RANGE)
  {
    found->min = info->nMin;
    // A maximum below the minimum is raised to it, so the range never becomes empty.
    found->max = std::max(info->nMin, info->nMax);
  }
  if (info->fMask & SIF_PAGE)
    found->page = info->nPage;
  if (info->fMask & SIF_POS)
    found->position = info->nPos;
  // Runs whichever fields were set, since a smaller range or larger page can push the old position
  // out of bounds. The result is the position after this correction.
  Clamp(*found);
  found->track = found->position;
  return found->position;
}

BOOL GetScrollInfo(HWND window, int bar, SCROLLINFO* info)
{
  TUserLock lock(UserLock());
  CScrollBar const* found = FindBar(window, bar);
  if (found == nullptr || info == nullptr)
    return FALSE;
  if (info->fMask & SIF_RANGE)
  {
    info->nMin = found->min;
    info->nMax = found->max;
  }
  if (info->fMask & SIF_PAGE)
    info->nPage = found->page;
  if (info->fMask & SIF_POS)
    info->nPos = found->position;
  if (info->fMask & SIF_TRACKPOS)
    info->nTrackPos = found->track;
  return TRUE;
}
