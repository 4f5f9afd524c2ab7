#pragma once

// The plug-in's names as the host shows them: a full form and two short ones, joined by "\n".

#include "Zentu/Core/CharString.h"

namespace ZentuExt {
namespace RTASPlugin {

// The full form (at most 31 bytes, channel suffixes as " S" and " M"), then the short forms of
// at most 16 and 8 bytes.
void BuildPlugInNames(const char* productName, Zentu::Core::CCharString& names);

// The name with the company abbreviated and the format name dropped, fitted into maxLength.
void BuildShortName(const char* name, Zentu::Core::CCharString& shortName, int maxLength);

void ShortenName(int maxLength, const char* name, Zentu::Core::CCharString& shortened);

} // namespace RTASPlugin
} // namespace ZentuExt
