#pragma once

// Lines for the LV2 host's log: through its log feature when it gives one, else on stderr.

#include <lv2/core/lv2.h>
#include <lv2/log/log.h>
#include <lv2/urid/urid.h>

#include <string>

namespace WavelornLV2 {

class CHostLog
{
public:
  // Finds the log and the map among the host's features (either may be missing).
  explicit CHostLog(const LV2_Feature* const* features);

  void Error(const std::string& text) const { Write(m_error, text); }
  void Warning(const std::string& text) const { Write(m_warning, text); }
  void Note(const std::string& text) const { Write(m_note, text); }

private:
  void Write(LV2_URID type, const std::string& text) const;

  LV2_Log_Log* m_log = nullptr;
  LV2_URID m_error = 0;
  LV2_URID m_warning = 0;
  LV2_URID m_note = 0;
};

} // namespace WavelornLV2
