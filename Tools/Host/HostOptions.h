#pragma once

// The command line of the host program.

#include <string>
#include <vector>

namespace WavelornHost {

// Exit codes.
enum EExitCode : int
{
  kExitOK = 0,
  kExitUsage = 1, // bad option, unknown parameter or value, malformed event file
  kExitFile = 2,  // an input, output or state file could not be read or written
  kExitModule = 3 // the module could not be loaded, opened or instantiated
};

struct SHostOptions
{
  std::string module;
  std::string input;
  std::string output = "wavelorn-out.wav";
  int block = 512;
  int rate = 44100;
  bool rateGiven = false;
  int type = -1;
  std::vector<std::string> params;
  std::string automation;
  std::string midi;
  std::string midiOut;
  std::string saveState;
  std::string loadState;
  std::string curves;
  int curvePoints = 128;
  std::string snapshot;
  int snapshotPeriods = 10;
  bool list = false;
  bool quiet = false;
  bool help = false;
};

constexpr int kMaxBlock = 8192;

// False with a message for an unknown option, a missing argument or a value out of range.
bool ParseOptions(int argc, const char* const* argv, SHostOptions& options, std::string& error);

std::string UsageText(const std::string& program, const std::string& defaultModule);

} // namespace WavelornHost
