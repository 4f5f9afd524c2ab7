#pragma once

// The exit-time work a process registered (ExitTimeCounter.cpp, linked into the program or
// preloaded into another), and the rule the plug-in's libraries keep: they register none, but for
// the exit handlers they set up on purpose.

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <system_error>
#include <vector>

namespace ZentuTest {

enum class EExitTimeWork
{
  kDestructor,      // of an object
  kHandler,         // an atexit call's, with no object
  kStandardStreams, // the standard library's set-up of its streams, in each unit that includes <iostream>
};

struct SExitTimeWork
{
  std::string library; // the path the process loaded it by
  EExitTimeWork kind;
};

// What the counter linked into this program saw so far, in its order.
std::vector<SExitTimeWork> ExitTimeWorkSoFar();

// What a preloaded counter wrote to its file.
inline std::vector<SExitTimeWork> ReadExitTimeWork(const std::filesystem::path& file)
{
  std::vector<SExitTimeWork> work;
  std::ifstream in(file);
  std::string kind;
  std::string library;
  while (in >> kind && std::getline(in >> std::ws, library))
    work.push_back({library, kind == "handler"   ? EExitTimeWork::kHandler
                             : kind == "streams" ? EExitTimeWork::kStandardStreams
                                                 : EExitTimeWork::kDestructor});
  return work;
}

// Where the registrations break the rule for the libraries below folder (the program, which is
// not one of them, left out): a destructor of any, or another count of handlers than the library
// sets up (by its file name); one line for each such library with its counts. Empty when none.
// The standard library's streams are its own (its destructor only flushes them, when the last of
// them goes): the XML library's header brings <iostream> into a few units of the module.
inline std::string ExitRuleBroken(const std::vector<SExitTimeWork>& work, const std::filesystem::path& folder,
                                  const std::filesystem::path& program, const std::map<std::string, int>& handlers = {})
{
  std::error_code error;
  const std::filesystem::path root = std::filesystem::weakly_canonical(folder, error);
  const std::filesystem::path self = std::filesystem::weakly_canonical(program, error);
  struct SCounts
  {
    int destructors = 0;
    int handlers = 0;
  };
  std::map<std::filesystem::path, SCounts> counts;
  for (const SExitTimeWork& one : work)
  {
    const std::filesystem::path library = std::filesystem::weakly_canonical(one.library, error);
    const std::string relative = library.lexically_relative(root).string();
    if (library == self || relative.empty() || relative.rfind("..", 0) == 0)
      continue;
    if (one.kind == EExitTimeWork::kStandardStreams)
      continue;
    SCounts& of = counts[library];
    ++(one.kind == EExitTimeWork::kDestructor ? of.destructors : of.handlers);
  }
  for (const auto& [name, count] : handlers)
  {
    bool seen = false;
    for (const auto& [library, of] : counts)
      seen = seen || library.filename() == name;
    if (!seen)
      counts[name];
  }
  std::string broken;
  for (const auto& [library, of] : counts)
  {
    const auto allowed = handlers.find(library.filename().string());
    const int expected = allowed == handlers.end() ? 0 : allowed->second;
    if (of.destructors != 0 || of.handlers != expected)
      broken += std::to_string(of.destructors) + " destructors and " + std::to_string(of.handlers) + " handlers (of " +
                std::to_string(expected) + " set up on purpose) from " + library.string() + "\n";
  }
  return broken;
}

} // namespace ZentuTest
