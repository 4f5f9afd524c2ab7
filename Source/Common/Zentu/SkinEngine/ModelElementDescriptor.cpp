/*
 * Finds an element's attributes by name and falls back on the default in its descriptor when a
 * value is absent.
 */
#include "Zentu/SkinEngine/ModelElementDescriptor.h"

#include "Zentu/SkinEngine/SkinAttributeReaders.h"

#include <cstring>

namespace Zentu::SkinEngine {

const CModelAttribute* CModelElement::Find(const char* attribute) const
{
  for (const CModelAttribute& entry : attributes)
    if (std::strcmp(entry.name, attribute) == 0)
      return &entry;
  return nullptr;
}

const char* CModelElement::Text(const Containers::IConstNamedAttributes& values, const char* attribute) const
{
  // A present but empty value is returned as it is; only an absent one leads to the default.
  if (const char* value = values.GetValue(attribute))
    return value;
  const CModelAttribute* entry = Find(attribute);
  return entry != nullptr ? entry->defaultText : nullptr;
}

int CModelElement::Int(const Containers::IConstNamedAttributes& values, const char* attribute) const
{
  const CModelAttribute* entry = Find(attribute);
  // Stays 0 without a default; a default of "5000" makes it 5000.
  int fallback = 0;
  if (entry != nullptr && entry->defaultText != nullptr)
    ParseInt(entry->defaultText, fallback);
  return GetIntAttribute(values, attribute, fallback);
}

} // namespace Zentu::SkinEngine
