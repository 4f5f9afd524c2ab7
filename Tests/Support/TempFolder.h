#pragma once

// A fresh folder for one test, removed with everything in it at the end, and whole-file reads
// and writes for the files a test puts there.

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace ZentuTest {

class CTempFolder
{
public:
  // Named prefix plus six random characters, under the system's temporary folder or under
  // parent. Path() is canonical, and empty when the folder could not be made.
  explicit CTempFolder(const char* prefix = "zentu-") : CTempFolder(std::filesystem::temp_directory_path(), prefix) {}
  CTempFolder(const std::filesystem::path& parent, const char* prefix)
  {
    std::string pattern = (parent / (std::string(prefix) + "XXXXXX")).string();
    if (mkdtemp(&pattern[0]) != nullptr)
      m_path = std::filesystem::canonical(pattern);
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

  // The test program's own folder: programs may run there, unlike in a temporary folder
  // mounted without exec rights.
  static std::filesystem::path ProgramFolder() { return std::filesystem::read_symlink("/proc/self/exe").parent_path(); }

private:
  std::filesystem::path m_path;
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

} // namespace ZentuTest
