/*
 * Redraws one terminal line with the percentage done and blanks it at the end.
 */
#include "Progress.h"

#include <unistd.h>

#include <algorithm>

namespace WavelornHost {

// total > 0 also keeps Update from dividing by zero.
CProgress::CProgress(std::int64_t total, std::int64_t minimum, bool enabled)
  : m_total(total), m_active(enabled && total >= minimum && total > 0 && isatty(STDOUT_FILENO) == 1)
{
}

CProgress::~CProgress()
{
  Finish();
}

void CProgress::Update(std::int64_t done)
{
  if (!m_active)
    return;
  // A total that was only estimated can be passed.
  const int percent = static_cast<int>(std::min<std::int64_t>(done * 100 / m_total, 100));
  // Only a changed percentage is drawn; m_shown starts at -1, so 0% shows too.
  if (percent == m_shown)
    return;
  m_shown = percent;
  std::printf("\rRendering %3d%%", percent);
  std::fflush(stdout);
}

void CProgress::Finish()
{
  if (!m_active)
    return;
  std::printf("\r              \r");
  std::fflush(stdout);
  m_active = false;
}

} // namespace WavelornHost
