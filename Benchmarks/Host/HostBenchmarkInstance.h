#pragma once

// The loaded module's stereo instance that the host benchmarks time.

#include "HostInstance.h"
#include "PluginModule.h"

#include <benchmark/benchmark.h>

#include <string>

// Loads the module at path and makes its stereo effect at rate in instance. False, with the
// benchmark skipped for the reason, when either fails.
inline bool OpenStereoInstance(benchmark::State& state, const char* path, int rate, WavelornHost::CPluginModule& module,
                               WavelornHost::CHostInstance& instance)
{
  if (!module.Load(path))
  {
    state.SkipWithError(module.GetError().c_str());
    return false;
  }
  const auto* type = module.GetType(module.FindType(2, 2));
  std::string error;
  if (type == nullptr)
    error = "the module has no stereo effect";
  else if (instance.Create(*type, rate, error))
    return true;
  state.SkipWithError(error.c_str());
  return false;
}
