/* Preloaded into a process a test ends by exit(): its exit handler, set up before the program's
 * own, runs after all of theirs and holds the process a moment before it ends, so that a thread
 * still running into what the exit took down shows it (a crash, a sanitizer's report) before the
 * process is gone. EXIT_LINGER_MS sets the moment (300 when not set). */
#include <stdlib.h>
#include <time.h>

static void Linger(void)
{
  const char* const given = getenv("EXIT_LINGER_MS");
  const long milliseconds = given != NULL ? atol(given) : 300;
  struct timespec left = {milliseconds / 1000, milliseconds % 1000 * 1000000L};
  while (nanosleep(&left, &left) != 0)
  {
  }
}

__attribute__((constructor)) static void SetUp(void)
{
  atexit(Linger);
}
