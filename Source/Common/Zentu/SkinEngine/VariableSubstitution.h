#pragma once

// $name$ references in attribute values.

namespace Zentu::Core {
class CCharString;
}
namespace Zentu::Containers {
class IConstNamedAttributes;
class INamedAttributes;
}

namespace Zentu::SkinEngine {

// Replaces every $name$ whose name the scope knows by its value, left to right. An unknown
// name stays as written, and its closing '$' opens the next reference; inserted values are not
// scanned again. True when at least one reference was replaced.
bool SubstituteVariables(const Containers::IConstNamedAttributes& scope, Core::CCharString& text);

// SubstituteVariables over every attribute value; true when any attribute changed.
bool SubstituteAttributeVariables(const Containers::IConstNamedAttributes& scope,
                                  Containers::INamedAttributes& attributes);

} // namespace Zentu::SkinEngine
