#pragma once

// What the processor offers beyond the SSE2 that every build assumes, asked once per process.
// Kernels with a wider path choose it at run time with these.

namespace Zentu {
namespace Core {

inline bool ProcessorHasAVX()
{
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
  }();
  return has;
}

inline bool ProcessorHasAVX2()
{
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has;
}

} // namespace Core
} // namespace Zentu
