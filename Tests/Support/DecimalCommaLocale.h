#pragma once

// Switches the process's number locale to one that writes a decimal comma for the lifetime of
// the object, and back afterwards. scripts/install-deps generates de_DE.UTF-8, so a test that
// finds no such locale fails rather than skips.

#include <clocale>
#include <cstring>
#include <string>

namespace ZentuTest {

class CDecimalCommaLocale
{
public:
  CDecimalCommaLocale()
  {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    m_saved = previous != nullptr ? previous : "C";
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
      if (std::setlocale(LC_NUMERIC, name) != nullptr && std::strcmp(std::localeconv()->decimal_point, ",") == 0)
      {
        m_set = true;
        return;
      }
    std::setlocale(LC_NUMERIC, m_saved.c_str());
  }
  ~CDecimalCommaLocale() { std::setlocale(LC_NUMERIC, m_saved.c_str()); }
  CDecimalCommaLocale(const CDecimalCommaLocale&) = delete;
  CDecimalCommaLocale& operator=(const CDecimalCommaLocale&) = delete;

  bool IsSet() const { return m_set; }
  static const char* Missing() { return "no decimal-comma locale (scripts/install-deps generates de_DE.UTF-8)"; }

private:
  std::string m_saved;
  bool m_set = false;
};

} // namespace ZentuTest
