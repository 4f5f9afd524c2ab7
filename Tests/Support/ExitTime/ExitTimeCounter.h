#pragma once

// The exit-time work a process registered (ExitTimeCounter.cpp, linked into the program or
// preloaded into another), and the rule the plug-in's libraries keep: they register none, but for
// the exit handlers they set up on purpose.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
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
  std::uintptr_t function; // what runs at exit
};

// What the counter linked into this program saw so far, in its order.
std::vector<SExitTimeWork> ExitTimeWorkSoFar();

// What a preloaded counter wrote to its file.
inline std::vector<SExitTimeWork> ReadExitTimeWork(const std::filesystem::path& file)
{
  std::vector<SExitTimeWork> work;
  std::ifstream in(file);
  std::string kind;
  std::string function;
  std::string library;
  while (in >> kind >> function && std::getline(in >> std::ws, library))
    work.push_back({library,
                    kind == "handler"   ? EExitTimeWork::kHandler
                    : kind == "streams" ? EExitTimeWork::kStandardStreams
                                        : EExitTimeWork::kDestructor,
                    static_cast<std::uintptr_t>(std::stoull(function, nullptr, 16))});
  return work;
}

// Where the registrations break the rule for the libraries below folder (the program, which is
// not one of them, left out): a destructor of any, or handlers of another count of functions than
// the library sets up (by its file name; a library may register its one handler again, at each
// stage that sets up more of what the handler goes before); one line for each such library with
// its counts. Empty when none. The standard library's streams are its own (their destructor only
// flushes them, when the last goes): the XML library's header brings <iostream> into a few units.
inline std::string ExitRuleBroken(const std::vector<SExitTimeWork>& work, const std::filesystem::path& folder,
                                  const std::filesystem::path& program,
                                  const std::map<std::string, std::size_t>& handlers = {})
{
  std::error_code error;
  const std::filesystem::path root = std::filesystem::weakly_canonical(folder, error);
  const std::filesystem::path self = std::filesystem::weakly_canonical(program, error);
  struct SCounts
  {
    int destructors = 0;
    std::set<std::uintptr_t> handlers;
  };
  std::map<std::filesystem::path, SCounts> counts;
  for (const auto& [name, count] : handlers)
    counts[name];
  for (const SExitTimeWork& one : work)
  {
    const std::filesystem::path library = std::filesystem::weakly_canonical(one.library, error);
    const std::string relative = library.lexically_relative(root).string();
    if (library == self || relative.empty() || relative.rfind("..", 0) == 0 ||
        one.kind == EExitTimeWork::kStandardStreams)
      continue;
    const auto named = handlers.find(library.filename().string());
    SCounts& of = counts[named != handlers.end() ? std::filesystem::path(named->first) : library];
    if (one.kind == EExitTimeWork::kDestructor)
      ++of.destructors;
    else
      of.handlers.insert(one.function);
  }
  std::string broken;
  for (const auto& [library, of] : counts)
  {
    const auto allowed = handlers.find(library.string());
    const std::size_t expected = allowed == handlers.end() ? 0 : allowed->second;
    if (of.destructors != 0 || of.handlers.size() != expected)
      broken += library.string() + ": " + std::to_string(of.destructors) + " destructors, handlers of " +
                std::to_string(of.handlers.size()) + " functions (" + std::to_string(expected) +
                " set up on purpose)\n";
  }
  return broken;
}

} // namespace ZentuTest
