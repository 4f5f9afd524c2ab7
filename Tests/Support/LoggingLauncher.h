#pragma once

// A stand-in document launcher for tests: a small script that appends "pid count:first-argument"
// to a log for every launch, installed as the shell's launcher for the fixture's lifetime.

#include "Eventually.h"
#include "TempFolder.h"

#include "Zentu/System/Shell.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ZentuTest {

class CLoggingLauncher
{
public:
  CLoggingLauncher()
  {
    m_script = m_temp.Path() / "launcher";
    WriteFile(m_script, "#!/bin/sh\necho \"$$ $#:$1\" >> \"$0.log\"\n");
    std::filesystem::permissions(m_script, std::filesystem::perms::owner_all);
    Zentu::System::SetDocumentLauncher(m_script.c_str());
  }
  ~CLoggingLauncher() { Zentu::System::SetDocumentLauncher(nullptr); }
  CLoggingLauncher(const CLoggingLauncher&) = delete;
  CLoggingLauncher& operator=(const CLoggingLauncher&) = delete;

  const std::filesystem::path& Script() const { return m_script; }
  const std::filesystem::path& Folder() const { return m_temp.Path(); }

  // The log's lines once count of them are there, or what is there after the patience.
  std::vector<std::string> WaitForLines(std::size_t count) const
  {
    std::vector<std::string> lines;
    Eventually([&] {
      lines = Lines();
      return lines.size() >= count;
    });
    return lines;
  }

  std::vector<std::string> Lines() const
  {
    std::vector<std::string> lines;
    std::ifstream in(m_script.string() + ".log");
    for (std::string line; std::getline(in, line);)
      lines.push_back(line);
    return lines;
  }

  // "count:first-argument" of a logged launch.
  static std::string Argument(const std::string& line) { return line.substr(line.find(' ') + 1); }

private:
  // Beside the test program: a temporary folder may be mounted without exec rights.
  CTempFolder m_temp{CTempFolder::ProgramFolder(), "launcher-"};
  std::filesystem::path m_script;
};

} // namespace ZentuTest
