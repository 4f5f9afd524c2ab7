#pragma once

// $name$ references in attribute values.

#include <cstddef>
#include <string>

namespace Zentu::Core {
class CCharString;
}
namespace Zentu::Containers {
class IConstNamedAttributes;
class INamedAttributes;
} // namespace Zentu::Containers

namespace Zentu::SkinEngine {

// What a substitution over an attribute set did.
struct SSubstitution
{
  // At least one value changed.
  bool changed = false;
  // The total length of the values that changed.
  std::size_t substitutedLength = 0;
  // The first attribute whose value would have grown past the bound; it was left as written.
  std::string tooLongAttribute;
};

// Replaces every $name$ whose name the scope knows by its value, left to right. An unknown
// name stays as written, and its closing '$' opens the next reference; inserted values are not
// scanned again. True when at least one reference was replaced. A result longer than maxLength
// is never built: the text is left as written, false is returned and tooLong (when given) is
// set.
bool SubstituteVariables(const Containers::IConstNamedAttributes& scope, Core::CCharString& text, std::size_t maxLength,
                         bool* tooLong = nullptr);
// The same, bounded by the skin language's value limit.
bool SubstituteVariables(const Containers::IConstNamedAttributes& scope, Core::CCharString& text);

// SubstituteVariables over every attribute value, each bounded by the value limit.
SSubstitution SubstituteAttributeVariables(const Containers::IConstNamedAttributes& scope,
                                           Containers::INamedAttributes& attributes);

} // namespace Zentu::SkinEngine
