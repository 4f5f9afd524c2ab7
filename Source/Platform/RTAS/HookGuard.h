#pragma once

// The hooks the host calls run the plug-in's code, and a host need not be written to catch what
// that code throws: no exception leaves a hook. A failed hook answers the library's general
// error (the library has no result of its own for running out of memory).

#include "Platform/RTAS/RTASTypes.h"

#include <utility>

// What call returns, or failed when it throws.
template <typename TResult, typename TCall>
TResult CallHook(TResult failed, TCall&& call) noexcept
{
  try
  {
    return std::forward<TCall>(call)();
  }
  catch (...)
  {
    return failed;
  }
}

// A hook with a result code: kPI_UnknownError when it throws.
template <typename TCall>
std::int32_t CallHook(TCall&& call) noexcept
{
  return CallHook<std::int32_t>(kPI_UnknownError, [&call]() -> std::int32_t { return std::forward<TCall>(call)(); });
}

// A hook without a result: false when it threw, so that the caller can leave a defined answer.
template <typename TCall>
bool CallVoidHook(TCall&& call) noexcept
{
  return CallHook(false, [&call] {
    std::forward<TCall>(call)();
    return true;
  });
}
