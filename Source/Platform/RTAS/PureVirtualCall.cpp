// The module's own handler of a call to a pure virtual function, as the C++ runtime's: the
// message, then std::terminate. The vtables of the abstract classes hold some twenty thousand
// slots that name it; bound here, inside the module, the loader fills them without looking the
// name up in every library of the process.

#include <exception>

#include <unistd.h>

extern "C" [[noreturn]] void __cxa_pure_virtual()
{
  static const char message[] = "pure virtual method called\n";
  [[maybe_unused]] const ssize_t written = write(STDERR_FILENO, message, sizeof message - 1);
  std::terminate();
}
