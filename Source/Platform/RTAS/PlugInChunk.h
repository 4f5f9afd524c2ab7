#pragma once

// A state chunk as the host stores it: a 56-byte header, then the chunk's own bytes.

#include "Platform/RTAS/RTASTypes.h"

#include <cstddef>
#include <cstdint>

struct SFicPlugInChunk
{
  std::int32_t fSize; // of the whole chunk, header included
  std::int32_t fVersion;
  OSType fManufacturerID;
  OSType fProductID;
  OSType fPlugInID;
  OSType fChunkID; // the chunk type
  char fName[32];
  unsigned char fData[1]; // fSize - 56 bytes
};

constexpr std::int32_t kPlugInChunkHeaderSize = 56;
static_assert(offsetof(SFicPlugInChunk, fChunkID) == 20, "chunk type at byte 20");
static_assert(offsetof(SFicPlugInChunk, fData) == kPlugInChunkHeaderSize, "chunk data at byte 56");
