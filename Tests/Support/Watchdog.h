#pragma once

// Every test of a program that links the test support has a deadline below ctest's limit. A test
// still running then says on stderr where it is stuck (the phase and steps named below), ends
// the processes it started and ends the program with a failure, instead of being killed with
// nothing said. ZENTU_TEST_DEADLINE=<seconds> sets another deadline, 0 none (for a debugger).

#include <sys/types.h>

#include <string>

namespace ZentuTest {

// Names what the test does while the object lives; steps nest in the phase and in each other.
class CStep
{
public:
  explicit CStep(std::string what);
  ~CStep();
  CStep(const CStep&) = delete;
  CStep& operator=(const CStep&) = delete;

private:
  std::size_t m_depth;
};

// Names what the test does from now on, until the next phase or the test's end.
void NamePhase(std::string what);

// A process the test started and has not reaped yet: should the deadline pass, it is ended with
// the test program instead of outliving it.
void NoteChild(pid_t pid);
void ForgetChild(pid_t pid);

} // namespace ZentuTest
