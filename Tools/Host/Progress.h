#pragma once

// A one-line progress indicator, shown only when stdout is a terminal and the job is long.

#include <cstdint>
#include <cstdio>

namespace WavelornHost {

class CProgress
{
public:
  // Shown when enabled, stdout is a terminal and total is at least minimum frames.
  CProgress(std::int64_t total, std::int64_t minimum, bool enabled);
  ~CProgress();
  void Update(std::int64_t done);
  // Clears the line.
  void Finish();

private:
  std::int64_t m_total;
  int m_shown = -1;
  bool m_active;
};

} // namespace WavelornHost
