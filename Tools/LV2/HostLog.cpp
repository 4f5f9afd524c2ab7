/*
 * Looks up the host's log and URID map once, at construction, and from then on sends each line to
 * that log, or to stderr unless both were found.
 */
#include "HostLog.h"

#include <cstdio>
#include <cstring>

namespace WavelornLV2 {

CHostLog::CHostLog(const LV2_Feature* const* features)
{
  LV2_URID_Map* map = nullptr;
  // The list ends at a null entry; a null list leaves both pointers null.
  for (const LV2_Feature* const* feature = features; feature != nullptr && *feature != nullptr; ++feature)
  {
    if (std::strcmp((*feature)->URI, LV2_LOG__log) == 0)
      m_log = static_cast<LV2_Log_Log*>((*feature)->data);
    else if (std::strcmp((*feature)->URI, LV2_URID__map) == 0)
      map = static_cast<LV2_URID_Map*>((*feature)->data);
  }
  // The log names its kinds of lines by URID: without a map it cannot be used.
  if (map == nullptr || m_log == nullptr)
  {
    // Write tests only this pointer, so a log without a map must be dropped here.
    m_log = nullptr;
    return;
  }
  m_error = map->map(map->handle, LV2_LOG__Error);
  m_warning = map->map(map->handle, LV2_LOG__Warning);
  m_note = map->map(map->handle, LV2_LOG__Note);
}

void CHostLog::Write(LV2_URID type, const std::string& text) const
{
  // The text goes in as an argument, so a percent sign in it is printed as it stands.
  if (m_log != nullptr)
    m_log->printf(m_log->handle, type, "wavelorn.lv2: %s\n", text.c_str());
  else
    std::fprintf(stderr, "wavelorn.lv2: %s\n", text.c_str());
}

} // namespace WavelornLV2
