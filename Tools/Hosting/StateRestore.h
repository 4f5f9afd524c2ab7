#pragma once

// A stored state handed back to an instance, and what the plug-in made of it: the same judgement
// for every host of the module.

#include "HostInstance.h"
#include "StateFile.h"

#include <string>
#include <vector>

namespace WavelornHost {

enum class ERestored
{
  kWhole,   // the instance holds every value of the state as stored
  kInPart,  // it took some of it (damaged, or from another version)
  kRefused, // it holds what it held before, without values of the state
  kFailed,  // the chunk did not reach the plug-in, or it answered an error
};

// Hands a chunk that passed ReadStateChunk to the instance. On kInPart, skipped names the values
// it left out (DescribeSkipped); on kFailed, error says why, in the reader's words.
ERestored RestoreState(CHostInstance& instance, const std::vector<unsigned char>& stored, std::string& skipped,
                       std::string& error, EStateReader reader = EStateReader::kHostProgram);

} // namespace WavelornHost
