#pragma once

// An audio file as sox reads it: another reader than the audio library, as users open outputs.

#include "HostProcess.h"

#include "Support/TempFolder.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace ZentuTest {

inline const char* const kSoxProgram = "/usr/bin/sox";

// What sox said of a file: the frames its header counts (sox --i -s) and the frames it decoded,
// -1 each where it refused the file; its complaints in err.
struct SSoxRead
{
  std::int64_t counted = -1;
  std::int64_t decoded = -1;
  std::string err;
};

// The number sox printed after the words in text, -1 when it printed none.
inline std::int64_t NumberAfter(const std::string& text, const std::string& words)
{
  const std::size_t at = text.find(words);
  return at == std::string::npos ? -1 : std::strtoll(text.c_str() + at + words.size(), nullptr, 10);
}

// Reads path with sox, its outputs kept in folder.
inline SSoxRead ReadWithSox(const std::string& path, const std::filesystem::path& folder)
{
  SSoxRead read;
  const std::string out = (folder / "sox.out").string();
  const std::string err = (folder / "sox.err").string();
  {
    CHostProgram info(kSoxProgram, {"--i", "-s", path}, {}, out, err);
    if (info.Wait() == 0)
      read.counted = std::strtoll(ReadFile(out).c_str(), nullptr, 10);
    read.err = ReadFile(err);
  }
  {
    // stat prints the samples of all channels; --i -c the channels.
    CHostProgram channels(kSoxProgram, {"--i", "-c", path}, {}, out, err);
    const std::int64_t count = channels.Wait() == 0 ? std::strtoll(ReadFile(out).c_str(), nullptr, 10) : 0;
    CHostProgram decode(kSoxProgram, {path, "-n", "stat"}, {}, out, err);
    const std::int64_t samples = decode.Wait() == 0 ? NumberAfter(ReadFile(err), "Samples read:") : -1;
    if (count > 0 && samples >= 0)
      read.decoded = samples / count;
    else
      read.err += ReadFile(err);
  }
  return read;
}

// Whether the sox here reads Ogg Opus: Debian's takes it from a package of its own.
inline bool SoxReadsOpus(const std::filesystem::path& folder)
{
  const std::string out = (folder / "sox.out").string();
  CHostProgram help(kSoxProgram, {"-h"}, {}, out, (folder / "sox.err").string());
  help.Wait();
  return ReadFile(out).find(" opus") != std::string::npos;
}

} // namespace ZentuTest
