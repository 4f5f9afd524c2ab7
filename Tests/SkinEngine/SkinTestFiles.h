#pragma once

// Skin fixture files written to a fresh temporary folder, and an element handler that writes
// what the skin parser dispatches into one trace text.

#include "Zentu/Containers/NamedAttributes.h"
#include "Zentu/CoreUtilities/MemMessageLog.h"
#include "Zentu/SkinEngine/SkinParser.h"

#include "Support/TempFolder.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace ZentuTest {

// A temporary folder for skin files, deleted with everything in it at the end.
class CSkinFolder : public CTempFolder
{
public:
  CSkinFolder() : CTempFolder("skin"), m_path(Path().string()) {}

  const std::string& GetPath() const { return m_path; }
  std::string Join(const std::string& name) const { return m_path + "/" + name; }
  void Write(const std::string& name, const std::string& content) const
  {
    const std::filesystem::path path = Join(name);
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }

private:
  std::string m_path;
};

// "<A k=v ...>" for every start (attributes sorted by name) and "</A>" for every end of the
// traced names.
class CElementTrace
{
public:
  void Install(Zentu::SkinEngine::CSkinParser& parser, const std::vector<std::string>& names)
  {
    for (const std::string& name : names)
    {
      m_tracers.push_back(std::make_unique<CTracer>(name, m_trace));
      parser.AddBeginHandler(name.c_str(), m_tracers.back().get(), &CTracer::Begin);
      parser.AddEndHandler(name.c_str(), m_tracers.back().get(), &CTracer::End);
    }
  }
  const std::string& GetTrace() const { return m_trace; }

private:
  class CTracer
  {
  public:
    CTracer(std::string name, std::string& trace) : m_name(std::move(name)), m_trace(trace) {}
    bool Begin(const Zentu::Containers::IConstNamedAttributes& attributes)
    {
      std::vector<std::pair<std::string, std::string>> pairs;
      std::unique_ptr<Zentu::Containers::IConstValueIterator<const char*>> names(attributes.CreateNameIterator());
      std::unique_ptr<Zentu::Containers::IConstValueIterator<const char*>> values(attributes.CreateValueIterator());
      for (names->First(), values->First(); !names->IsDone(); names->Next(), values->Next())
        pairs.emplace_back(names->Get(), values->Get());
      std::sort(pairs.begin(), pairs.end());
      m_trace += "<" + m_name;
      for (const auto& pair : pairs)
        m_trace += " " + pair.first + "=" + pair.second;
      m_trace += ">";
      return true;
    }
    bool End()
    {
      m_trace += "</" + m_name + ">";
      return true;
    }

  private:
    std::string m_name;
    std::string& m_trace;
  };

  std::string m_trace;
  std::vector<std::unique_ptr<CTracer>> m_tracers;
};

// The log's messages, one a line: "E: ", "W: " or "I: " and the text, with the folder's path
// replaced by "$ROOT".
inline std::string FormatMessages(const Zentu::CoreUtilities::CMemMessageLog& log, const std::string& root)
{
  std::string text;
  for (int i = 0; i < log.GetCount(); ++i)
  {
    const auto& message = log.GetMessage(i);
    std::string line = message.text.GetString();
    for (std::string::size_type at; !root.empty() && (at = line.find(root)) != std::string::npos;)
      line.replace(at, root.size(), "$ROOT");
    if (!text.empty())
      text += "\n";
    text += (message.type == 0 ? "E: " : message.type == 1 ? "W: " : "I: ") + line;
  }
  return text;
}

} // namespace ZentuTest
