#pragma once

// Saved instance states as files: read with their limits and a quick look at the text before the
// plug-in parses it, and compared with what the plug-in made of them.

#include "Platform/RTAS/RTASTypes.h"

#include <string>
#include <vector>

namespace WavelornHost {

// Far more attributes than any state writes (it writes none). The XML library looks each one up
// among its element's others and builds every one on the heap: a file of nothing but attributes
// would take seconds to parse, minutes when they share an element.
constexpr int kMaxStateAttributes = 4096;

// Far deeper than any state nests (the plug-in's go about ten levels down, inside a presets file
// too). The XML library walks up through an element's ancestors for each element it parses: a
// file of small leaves nested hundreds of levels deep would take seconds.
constexpr int kMaxStateDepth = 64;

// The state chunk in the file at path. False with the reason in error when the file cannot be
// read (isFileError) or is not a whole state: empty, a preset (which the editor's menu loads),
// cut short or longer than its header says, tags that do not pair up, more than
// kMaxStateAttributes attributes, elements nested more than kMaxStateDepth levels deep.
bool ReadStateFile(const std::string& path, std::vector<unsigned char>& chunk, bool& isFileError, std::string& error);

// Who reads what is said of a state that cannot be read or restored: the host program's user, who
// saves and loads states with its options, or an LV2 host's log, whose states are its sessions'.
enum class EStateReader
{
  kHostProgram,
  kLv2Host,
};

// The words of a state's faults for one reader.
struct SStateWords
{
  const char* isPreset;
  const char* isBinary;
  const char* tooShort;
  const char* sizeMismatch;
  // A chunk of another kind than the plug-in's own chunks.
  std::string (*otherKind)(OSType found, OSType own);
};
const SStateWords& StateWords(EStateReader reader);

// The same checks of a state held in memory (a host's saved session); name begins the messages
// ("the state file 'x'").
bool ReadStateChunk(std::string bytes, const std::string& name, std::vector<unsigned char>& chunk, std::string& error,
                    EStateReader reader = EStateReader::kHostProgram);

// Whether the chunk's text holds a value (a leaf element) at all.
bool HoldsValues(const std::vector<unsigned char>& chunk);

// The values (leaf elements, "Preset/param3 = 75") of the stored chunk that the saved chunk does
// not hold as they were stored, a list's count aside, at most limit of them and then how many more;
// "" when it holds them all.
std::string DescribeSkipped(const std::vector<unsigned char>& stored, const std::vector<unsigned char>& saved,
                            int limit);

} // namespace WavelornHost
