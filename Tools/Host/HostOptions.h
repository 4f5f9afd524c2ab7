#pragma once

// The command line of the host program.

#include <string>
#include <vector>

namespace WavelornHost {

// Exit codes.
enum EExitCode : int
{
  kExitOK = 0,
  kExitUsage = 1,       // bad option, unknown parameter or value, malformed event file
  kExitFile = 2,        // an input, output or state file could not be read or written
  kExitModule = 3,      // the module could not be loaded, opened or instantiated, or memory ran out
  kExitDisplay = 4,     // --show found no X display to show the editor on
  kExitDisplayLost = 5, // --show lost its connection to the X display
  kExitNoServer = 6,    // --jack found no JACK server to join (none is started for it)
  kExitServerGone = 7,  // the JACK server went away while --jack ran
  kExitNoJackLib = 8,   // --jack found no JACK library, or one without what the host calls
  // Interrupted by a signal: this plus its number (130 for Ctrl-C, 143 for SIGTERM, 129 for SIGHUP)
  kExitInterrupted = 128
};

// The sample rates the host renders at.
constexpr int kMinRate = 8000;
constexpr int kMaxRate = 384000;

struct SHostOptions
{
  std::string module;
  std::string input;
  std::string output = "wavelorn-out.wav";
  bool outputGiven = false;
  int block = 512;
  bool blockGiven = false; // --show chooses a block of its own otherwise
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
  bool show = false;
  bool jack = false;
  std::string jackName = "wavelorn";
  bool jackNameGiven = false;
  std::vector<std::string> connect; // the ports the inputs are connected to, in order
  bool list = false;
  bool quiet = false;
  bool help = false;
};

constexpr int kMaxBlock = 8192;
// Beyond these a run takes minutes and its curves gigabytes, for no more to see: a published
// curve holds no finer detail than this, and the editor shows a still picture long before.
constexpr int kMaxCurvePoints = 4096;
constexpr int kMaxSnapshotPeriods = 500;
// The longest client name a JACK server takes (its own limit, less the terminating zero).
constexpr int kMaxJackName = 63;

// False with a message for an unknown option, a word that is no option, a missing or empty
// value, a value out of range or options that exclude each other.
bool ParseOptions(int argc, const char* const* argv, SHostOptions& options, std::string& error);

// Calls each with every output file the command line names (not "-"), as ParseOptions reads the
// words, passing over those it cannot read as an option: the outputs of a command line that was
// refused too. Takes no memory.
void ForEachOutputNamed(int argc, const char* const* argv, void (*each)(const char* path));

std::string UsageText(const std::string& program, const std::string& defaultModule);

// A time as the host prints one, "21.3 ms" or "1024 ms": three significant digits, whole
// milliseconds from 100 on, never an exponent.
std::string Milliseconds(double ms);

} // namespace WavelornHost
