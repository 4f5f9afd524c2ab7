// The host program: loads the plug-in module and renders audio through one instance.

#include "Output/FifoOutput.h"
#include "HostOptions.h"
#include "HostSession.h"
#include "Interruption.h"
#include "Output/OutputFile.h"
#include "PluginModule.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>

#ifndef WAVELORN_DEFAULT_MODULE
#define WAVELORN_DEFAULT_MODULE "Wavelorn.dpm"
#endif

namespace {

// A standard descriptor the caller closed gets /dev/null: else the first file the host opens
// takes its number, and what is said on that stream lands in the person's file. True when
// standard output was closed.
bool FillClosedStandardDescriptors()
{
  bool outputClosed = false;
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd)
  {
    if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF)
      continue;
    // The lowest free number is fd's: the ones below it are open by now.
    ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    outputClosed = outputClosed || fd == STDOUT_FILENO;
  }
  return outputClosed;
}

// A report that did not reach standard output is a failure, as the core utilities count it; the
// person is told that what the run wrote is in place all the same.
int CloseStandardOutput(WavelornHost::COutputStream& out, int code, WavelornHost::EWritten written)
{
  using WavelornHost::EWritten;
  if (out.Close())
    return code;
  std::cerr << "wavelorn-host: cannot write to standard output: " << out.GetError()
            << (written == EWritten::kOutputs ? "; the outputs were written"
                : written == EWritten::kState ? "; the state was saved"
                                              : "")
            << "\n";
  return code == WavelornHost::kExitOK ? WavelornHost::kExitFile : code;
}

int Run(int argc, char** argv, std::ostream& out, WavelornHost::EWritten& written)
{
  using namespace WavelornHost;
  SHostOptions options;
  std::string error;
  if (!ParseOptions(argc, argv, options, error))
  {
    std::cerr << "wavelorn-host: " << error << "\n";
    return kExitUsage;
  }
  // Where this program is now, not where it was built.
  const std::string defaultModule = FromProgramFolder(WAVELORN_DEFAULT_MODULE);
  if (options.help)
  {
    out << UsageText("wavelorn-host", defaultModule);
    return kExitOK;
  }
  return RunHost(options, defaultModule, out, std::cerr, &written);
}

// Tests only: with WAVELORN_HOST_HOLD_AT_END set, a run waits for a signal once it is done, so that
// a test can send one after the report went out.
void HoldAtEndForTests()
{
  if (std::getenv("WAVELORN_HOST_HOLD_AT_END") == nullptr)
    return;
  sigset_t none;
  sigemptyset(&none);
  ::sigsuspend(&none);
}

int RunProgram(int argc, char** argv)
{
  const bool outputClosed = FillClosedStandardDescriptors();
  // A write past the file size limit then fails with EFBIG and is reported like any failed
  // write, instead of killing the host with its new files left behind.
  std::signal(SIGXFSZ, SIG_IGN);
  // Likewise a standard output whose reader went away, which the summary meets only once the
  // outputs are in place: the run says so instead of ending as if nothing had been written.
  std::signal(SIGPIPE, SIG_IGN);
  WavelornHost::COutputStream out;
  // Whole lines reach a reader: the live window flushes after each batch of them.
  out.Attach(STDOUT_FILENO, outputClosed ? EBADF : 0);
  auto written = WavelornHost::EWritten::kNothing;
  const int code = Run(argc, argv, out, written);
  // A signal that came after the run last asked, as it put the outputs in place or unmade the
  // plug-in, ends the program as one would from here on (see RunHost).
  const char* line = WavelornHost::InterruptedLine(written);
  const int signal = WavelornHost::CInterruptionScope::GetSignal();
  if (line != nullptr && signal != 0 && code == WavelornHost::kExitOK)
  {
    out.Discard();
    std::cerr.clear();
    std::cerr << WavelornHost::CInterruptionScope::WithSignalWord(line, signal);
    return WavelornHost::kExitInterrupted + signal;
  }
  const int closed = CloseStandardOutput(out, code, written);
  if (closed == code)
    WavelornHost::ReportWritten(written);
  HoldAtEndForTests();
  return closed;
}

// A reader waiting on a FIFO that the command line names as an output, and the run did not write,
// is let go as the program ends, however the run ended (a failure, memory short, an option
// refused, --list): it sees an empty stream rather than wait for good.
class CUnwrittenFifos
{
public:
  CUnwrittenFifos(int argc, const char* const* argv) : m_argc(argc), m_argv(argv) {}
  ~CUnwrittenFifos() { WavelornHost::ForEachOutputNamed(m_argc, m_argv, WavelornHost::LetUnwrittenReaderGo); }
  CUnwrittenFifos(const CUnwrittenFifos&) = delete;
  CUnwrittenFifos& operator=(const CUnwrittenFifos&) = delete;

private:
  int m_argc;
  const char* const* m_argv;
};

} // namespace

int main(int argc, char** argv)
{
  const CUnwrittenFifos unwritten(argc, argv);
  // Memory can run short before the run's own handling starts (the standard output's buffer) or
  // after it ended (the report): said the same way, with nothing more to allocate.
  try
  {
    return RunProgram(argc, argv);
  }
  catch (const std::bad_alloc&)
  {
    std::fputs("wavelorn-host: not enough memory to go on\n", stderr);
    return WavelornHost::kExitModule;
  }
}
