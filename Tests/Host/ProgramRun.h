#pragma once

// One run of the host program as a user starts it, with what it wrote to both streams, and the
// state chunks such runs load.

#include "HostFixture.h"
#include "HostProcess.h"
#include "HostOptions.h"
#include "HostSession.h"
#include "StateChunk.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sndfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace ZentuTest {

struct SProgramRun
{
  int code;
  std::string out;
  std::string err; // the program's error stream and the notes it writes to stderr
};

inline SProgramRun RunHostProgram(const std::vector<std::string>& arguments)
{
  std::vector<const char*> argv = {"wavelorn-host"};
  for (const std::string& argument : arguments)
    argv.push_back(argument.c_str());
  WavelornHost::SHostOptions options;
  std::string error;
  if (!WavelornHost::ParseOptions(static_cast<int>(argv.size()), argv.data(), options, error))
    return {WavelornHost::kExitUsage, "", error};
  std::ostringstream out;
  std::ostringstream err;
  ::testing::internal::CaptureStderr();
  const int code = WavelornHost::RunHost(options, ModulePath(), out, err);
  const std::string notes = ::testing::internal::GetCapturedStderr();
  return {code, out.str(), err.str() + notes};
}

// The samples of an audio file, interleaved, with its format in info; empty when it cannot be read.
inline std::vector<float> ReadInterleaved(const std::string& path, SF_INFO& info)
{
  info = SF_INFO{};
  SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
  if (file == nullptr)
    return {};
  std::vector<float> samples(static_cast<std::size_t>(info.frames * info.channels));
  sf_readf_float(file, samples.data(), info.frames);
  sf_close(file);
  return samples;
}


// A run of the host into output, a FIFO made here, whose reader cuts input to kept bytes once the
// first rendered bytes came: the pipe's buffer and the host's hold far less than a large input, so
// the host is still reading when its input is cut. What came through the FIFO is in rendered.
struct SCutWhileRead
{
  SProgramRun run;
  std::string rendered;
  bool cut = false;
};

inline SCutWhileRead RunHostCuttingItsInput(const std::string& input, std::size_t kept, const std::string& output)
{
  SCutWhileRead result;
  if (::mkfifo(output.c_str(), 0644) != 0)
  {
    result.run = {-1, "", "cannot make the FIFO " + output};
    return result;
  }
  std::atomic<bool> done{false};
  std::thread reader([&] {
    const int fifo = ::open(output.c_str(), O_RDONLY | O_CLOEXEC);
    char bytes[65536];
    for (ssize_t count; fifo >= 0 && (count = ::read(fifo, bytes, sizeof bytes)) > 0;)
    {
      result.rendered.append(bytes, static_cast<std::size_t>(count));
      if (!result.cut)
        result.cut = ::truncate(input.c_str(), static_cast<off_t>(kept)) == 0;
    }
    if (fifo >= 0)
      ::close(fifo);
    done = true;
  });
  result.run = RunHostProgram({"-q", "-i", input, "-o", output});
  // A reader still waiting for a writer (the run failed before it opened the FIFO) is let go.
  WaitFor([&] {
    const int writer = ::open(output.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (writer >= 0)
      ::close(writer);
    return done.load();
  });
  reader.join();
  return result;
}

} // namespace ZentuTest
