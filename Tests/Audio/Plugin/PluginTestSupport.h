#pragma once

// A temporary folder removed with its content, and a scoped environment variable.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace PluginTest {

class CTempFolder
{
public:
  CTempFolder()
  {
    std::string pattern = (std::filesystem::temp_directory_path() / "zentu-plugin-XXXXXX").string();
    if (mkdtemp(&pattern[0]) != nullptr)
      m_path = pattern;
  }
  ~CTempFolder()
  {
    std::error_code ignored;
    if (!m_path.empty())
      std::filesystem::remove_all(m_path, ignored);
  }
  CTempFolder(const CTempFolder&) = delete;
  CTempFolder& operator=(const CTempFolder&) = delete;

  const std::filesystem::path& Path() const { return m_path; }

private:
  std::filesystem::path m_path;
};

class CEnvironmentGuard
{
public:
  CEnvironmentGuard(const char* name, const char* value) : m_name(name)
  {
    const char* old = std::getenv(name);
    m_hadOld = old != nullptr;
    if (m_hadOld)
      m_old = old;
    if (value != nullptr)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  ~CEnvironmentGuard()
  {
    if (m_hadOld)
      setenv(m_name.c_str(), m_old.c_str(), 1);
    else
      unsetenv(m_name.c_str());
  }
  CEnvironmentGuard(const CEnvironmentGuard&) = delete;
  CEnvironmentGuard& operator=(const CEnvironmentGuard&) = delete;

private:
  std::string m_name;
  std::string m_old;
  bool m_hadOld = false;
};

inline std::string ReadFile(const std::filesystem::path& path)
{
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

inline void WriteFile(const std::filesystem::path& path, const std::string& text)
{
  std::ofstream file(path, std::ios::binary);
  file << text;
}

} // namespace PluginTest
