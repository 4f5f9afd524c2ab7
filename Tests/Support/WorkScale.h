#pragma once

// Bulk and randomised tests run the same paths with less work under a sanitizer, so that they
// finish well inside ctest's limit on a small, loaded machine. The bound a test proves is on
// the work (counts, sizes), never on the time taken.

namespace ZentuTest {

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kUnderSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kUnderSanitizer = true;
#else
constexpr bool kUnderSanitizer = false;
#endif
#else
constexpr bool kUnderSanitizer = false;
#endif

// Under a limit on file sizes, ThreadSanitizer's own runtime dies with SIGBUS before main, while
// the graphics library loads: a run so limited shows nothing of the program there.
#if defined(__SANITIZE_THREAD__)
constexpr bool kUnderThreadSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr bool kUnderThreadSanitizer = true;
#else
constexpr bool kUnderThreadSanitizer = false;
#endif
#else
constexpr bool kUnderThreadSanitizer = false;
#endif

// count, or a tenth of it (at least one) under a sanitizer.
constexpr int ScaledCount(int count)
{
  return kUnderSanitizer ? (count / 10 > 0 ? count / 10 : 1) : count;
}

} // namespace ZentuTest
