/*
 * Holds the host's token dispatcher and the resource file's path and open flag in one object
 * behind a mutex, and reads the window and origin out of a port. A token is checked for its size
 * before its bytes go to the dispatcher installed beforehand.
 */
#include "Platform/RTAS/HostServices.h"

#include <cstring>
#include <mutex>
#include <string>

namespace {

struct CHostServices
{
  std::mutex lock;
  TokenDispatcher dispatcher;
  std::string resourcePath;
  bool resourceOpen = false;
};

CHostServices& Services()
{
  // Allocated once and not deleted, so calls made while static objects are destroyed at exit still
  // find a live mutex.
  static CHostServices& services = *new CHostServices;
  return services;
}

} // namespace

void SetTokenDispatcher(TokenDispatcher dispatcher)
{
  CHostServices& services = Services();
  const std::lock_guard<std::mutex> guard(services.lock);
  services.dispatcher = std::move(dispatcher);
}

std::int32_t FicSDSDispatchToken(const void* token)
{
  if (token == nullptr)
    return -1;
  const auto* bytes = static_cast<const unsigned char*>(token);
  std::uint16_t size = 0;
  std::memcpy(&size, bytes + kTokenSizeOffset, sizeof(size));
  // The size has to cover its own field: 36 + 2 = 38, so 37 is refused and 38 passes.
  if (size < kTokenSizeOffset + sizeof(size))
    return -1;
  // Copied under the lock but called after its release, so a dispatcher may itself call
  // SetTokenDispatcher without deadlocking on the mutex.
  TokenDispatcher dispatcher;
  {
    CHostServices& services = Services();
    const std::lock_guard<std::mutex> guard(services.lock);
    dispatcher = services.dispatcher;
  }
  if (!dispatcher)
    return -1;
  dispatcher(bytes, size);
  return 0;
}

void* DigiExtGetPortWindow(GrafPtr port)
{
  return port != nullptr ? port->window : nullptr;
}

void DigiExtGetPortOrigin(GrafPtr port, std::int16_t* v, std::int16_t* h)
{
  if (v != nullptr)
    *v = port != nullptr ? port->originV : 0;
  if (h != nullptr)
    *h = port != nullptr ? port->originH : 0;
}

void DigiExtOpenResourceFile(const char* path)
{
  CHostServices& services = Services();
  const std::lock_guard<std::mutex> guard(services.lock);
  services.resourcePath = path != nullptr ? path : "";
  services.resourceOpen = true;
}

void DigiExtCloseResourceFile()
{
  CHostServices& services = Services();
  const std::lock_guard<std::mutex> guard(services.lock);
  // The path is kept, so it can still be asked for after closing.
  services.resourceOpen = false;
}

bool DigiExtIsResourceFileOpen()
{
  CHostServices& services = Services();
  const std::lock_guard<std::mutex> guard(services.lock);
  return services.resourceOpen;
}

std::string DigiExtGetResourceFilePath()
{
  CHostServices& services = Services();
  const std::lock_guard<std::mutex> guard(services.lock);
  return services.resourcePath;
}
