#pragma once

// One run of the host program as a user starts it, with what it wrote to both streams, and the
// state chunks such runs load.

#include "HostFixture.h"
#include "HostOptions.h"
#include "HostSession.h"
#include "StateChunk.h"

#include <gtest/gtest.h>

#include <sndfile.h>

#include <cstdint>
#include <cstring>
#include <sstream>
#include <string>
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


} // namespace ZentuTest
