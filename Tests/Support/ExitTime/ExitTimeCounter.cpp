// Sees every registration of exit-time work in the process: a static's destructor and an atexit
// handler alike go through __cxa_atexit, which this file defines for the program that links it
// (or that it is preloaded into), handing each call on to the C library's. Each registration is
// noted with the library it came from; a preloaded copy also appends it to the file that
// ZENTU_EXIT_TIME_FILE names, a line each, so that a run that ends in any way has written it.

#include "Support/ExitTime/ExitTimeCounter.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

constexpr int kMostNoted = 4096;

struct SNoted
{
  char library[512];
  ZentuTest::EExitTimeWork kind;
  std::uintptr_t function;
};

// Nothing here has a destructor: the counter itself registers no exit-time work.
SNoted g_noted[kMostNoted];
int g_count = 0;
std::mutex g_lock;

using TRegister = int (*)(void (*)(void*), void*, void*);

TRegister RealRegister()
{
  static const TRegister real = reinterpret_cast<TRegister>(dlsym(RTLD_NEXT, "__cxa_atexit"));
  return real;
}

const char* const kKindWords[] = {"destructor", "handler", "streams"};

// What a registration is: the standard library's own set-up of its streams (an object in each
// unit that includes <iostream>, with the library's destructor), a handler (no object) or a
// destructor of an object.
ZentuTest::EExitTimeWork KindOf(void (*function)(void*), void* argument)
{
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(function), &info) != 0 && info.dli_saddr == reinterpret_cast<void*>(function) &&
      info.dli_sname != nullptr && std::strcmp(info.dli_sname, "_ZNSt8ios_base4InitD1Ev") == 0)
    return ZentuTest::EExitTimeWork::kStandardStreams;
  return argument == nullptr ? ZentuTest::EExitTimeWork::kHandler : ZentuTest::EExitTimeWork::kDestructor;
}

void Append(const char* file, const SNoted& noted)
{
  const int fd = open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0)
    return;
  char line[600];
  const int length = std::snprintf(line, sizeof line, "%s %#jx %s\n", kKindWords[static_cast<int>(noted.kind)],
                                   static_cast<std::uintmax_t>(noted.function), noted.library);
  const ssize_t written = length > 0 ? write(fd, line, static_cast<std::size_t>(length)) : 0;
  static_cast<void>(written);
  close(fd);
}

void Note(const void* where, void (*function)(void*), void* argument)
{
  Dl_info info{};
  SNoted noted{};
  std::snprintf(noted.library, sizeof noted.library, "%s",
                dladdr(where, &info) != 0 && info.dli_fname != nullptr ? info.dli_fname : "?");
  noted.kind = KindOf(function, argument);
  noted.function = reinterpret_cast<std::uintptr_t>(function);
  {
    const std::lock_guard<std::mutex> guard(g_lock);
    if (g_count < kMostNoted)
      g_noted[g_count++] = noted;
  }
  if (const char* file = std::getenv("ZENTU_EXIT_TIME_FILE"))
    Append(file, noted);
}

} // namespace

extern "C" int __cxa_atexit(void (*function)(void*), void* argument, void* dso)
{
  // The handle names the library whose code registers; a registration without one is named by
  // its function.
  Note(dso != nullptr ? dso : reinterpret_cast<void*>(function), function, argument);
  const TRegister real = RealRegister();
  return real != nullptr ? real(function, argument, dso) : -1;
}

namespace ZentuTest {

std::vector<SExitTimeWork> ExitTimeWorkSoFar()
{
  const std::lock_guard<std::mutex> guard(g_lock);
  std::vector<SExitTimeWork> work;
  for (int i = 0; i < g_count; ++i)
    work.push_back({g_noted[i].library, g_noted[i].kind, g_noted[i].function});
  return work;
}

} // namespace ZentuTest
