#pragma once

// The attributes of an element as the XML reader delivers them, in its UTF-16 characters.

#include "Zentu/Containers/NamedAttributes.h"

namespace Zentu::SkinEngine {

// Appends text (UTF-16, NUL-terminated, may be null) to out as UTF-8; unpaired surrogates
// become U+FFFD.
void AppendUtf8(const char16_t* text, Core::CCharString& out);

class CXMLNamedAttributes : public Containers::CNamedAttributes
{
public:
  // Transcodes both texts to UTF-8 and stores the pair.
  virtual void AddXMLAttribute(const char16_t* name, const char16_t* value);
};

} // namespace Zentu::SkinEngine
