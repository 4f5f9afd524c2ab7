#include "Zentu/Audio/Plugin/GUI/ChosenSkins.h"

#include <fstream>
#include <system_error>

namespace Zentu::Audio::Plugin {

void CChosenSkins::SetListFile(const std::filesystem::path& file)
{
  m_file = file;
}

bool CChosenSkins::Contains(const std::filesystem::path& canonical)
{
  Read();
  return m_paths.count(canonical.string()) != 0;
}

bool CChosenSkins::Add(const std::filesystem::path& canonical)
{
  const std::string path = canonical.string();
  // A line holds one path.
  if (path.empty() || path.find_first_of("\r\n") != std::string::npos)
    return false;
  Read();
  m_paths.insert(path);
  if (m_file.empty())
    return false;
  std::error_code error;
  std::filesystem::create_directories(m_file.parent_path(), error);
  // Written aside and renamed, so that a reader never sees half a list.
  std::filesystem::path temporary = m_file;
  temporary += ".new";
  {
    std::ofstream out(temporary, std::ios::trunc);
    for (const std::string& line : m_paths)
      out << line << '\n';
    if (!out.flush())
      return false;
  }
  std::filesystem::rename(temporary, m_file, error);
  return !error;
}

void CChosenSkins::Read()
{
  if (m_file.empty())
    return;
  std::ifstream in(m_file);
  std::string line;
  while (std::getline(in, line))
    if (!line.empty())
      m_paths.insert(line);
}

} // namespace Zentu::Audio::Plugin
