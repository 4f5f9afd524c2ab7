/*
 * Keeps a set of picked paths in memory and merges the list file into it before each lookup, and
 * before a valid path is added. The merge only adds, so a line deleted from the file stays
 * accepted while this object lives. Add writes the whole merged set back, which keeps the lines
 * that other editors had written before the merge.
 */
#include "Zentu/Audio/Plugin/GUI/ChosenSkins.h"

#include "Zentu/Audio/Plugin/DataFolders.h"
#include "Zentu/Audio/Plugin/PluginFileLimits.h"
#include "Zentu/System/FileReplacement.h"
#include "Zentu/System/RegularFileReader.h"

#include <sstream>

namespace Zentu::Audio::Plugin {

void CChosenSkins::SetListFile(const std::filesystem::path& file)
{
  m_file = file;
}

bool CChosenSkins::Contains(const std::filesystem::path& canonical)
{
  // An unreadable list does not fail the question: the answer then rests on the paths already in
  // memory.
  std::string ignored;
  Read(ignored);
  return m_paths.count(canonical.string()) != 0;
}

bool CChosenSkins::Add(const std::filesystem::path& canonical, std::string& error)
{
  const std::string path = canonical.string();
  // A line holds one path.
  if (path.empty() || path.find_first_of("\r\n") != std::string::npos)
  {
    error = "a skin path must be one line";
    return false;
  }
  // A list that cannot be read is not replaced: the paths in it would be lost.
  const bool listRead = Read(error);
  // Comes before the failure exits below, so that the choice holds in memory even when it cannot
  // be saved.
  m_paths.insert(path);
  if (m_file.empty())
  {
    error = "no per-user folder to keep the list in";
    return false;
  }
  if (!listRead)
    return false;
  CreateFolderOfUserFile(m_file.string().c_str());
  std::string text;
  for (const std::string& line : m_paths)
    text += line + '\n';
  return System::WriteFileReplacing(m_file.string().c_str(), text, error);
}

bool CChosenSkins::Read(std::string& error)
{
  if (m_file.empty())
    return true;
  std::string text;
  switch (System::ReadRegularFile(m_file.string().c_str(), Limits::kMaxChosenSkinsFileSize, text, error))
  {
  case System::EFileRead::kMissing:
    return true;
  case System::EFileRead::kRefused:
    return false;
  case System::EFileRead::kRead:
    break;
  }
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line))
    if (!line.empty())
      m_paths.insert(line);
  return true;
}

} // namespace Zentu::Audio::Plugin
