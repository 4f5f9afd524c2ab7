#include "Platform/Win32/Notices.h"

#include <cstdio>
#include <mutex>
#include <utility>

namespace Win32StandIn {

namespace {

struct CNotices
{
  std::mutex lock;
  bool kept = false;
  std::vector<std::string> waiting;
};

// Never destroyed: a notice may come from a thread that draws while the process ends.
CNotices& Notices()
{
  static CNotices* notices = new CNotices();
  return *notices;
}

} // namespace

void KeepNotices()
{
  CNotices& notices = Notices();
  std::lock_guard<std::mutex> hold(notices.lock);
  notices.kept = true;
}

std::vector<std::string> TakeNotices()
{
  CNotices& notices = Notices();
  std::lock_guard<std::mutex> hold(notices.lock);
  return std::exchange(notices.waiting, {});
}

void Notify(std::string text)
{
  CNotices& notices = Notices();
  std::lock_guard<std::mutex> hold(notices.lock);
  if (notices.kept)
    notices.waiting.push_back(std::move(text));
  else
    std::fprintf(stderr, "%s\n", text.c_str());
}

} // namespace Win32StandIn
