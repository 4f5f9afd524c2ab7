#pragma once

// The link elements of a MODEL section: each creates a data-model link, hands it to the model
// (owned, pausable), applies the element's attributes and queues one connection command per end
// on the factory's object links; the ends are resolved by identifier in the linking pass.
// A link has no identifier of its own: an "id" only names the properties it publishes.

#include "Zentu/Containers/NamedAttributes.h"
#include "Zentu/Core/MessageLog.h"
#include "Zentu/SkinEngine/ModelElementDescriptor.h"

namespace Zentu::SkinEngine {

class CSkinModelFactory;

// True when "id1" and "id2" are both present and not empty. Otherwise logs, as an error, the
// element's id followed by ": invalid connection, missing ", the attribute's name and
// " attribute." (naming "id2" when both are missing). log may be null.
bool ReadConnectionEnds(const Containers::IConstNamedAttributes& attributes, Core::IMessageLog* log);

bool OnParamLink(CSkinModelFactory& factory, const CModelElement& element,
                 const Containers::IConstNamedAttributes& attributes);
bool OnParamAnimatedLink(CSkinModelFactory& factory, const CModelElement& element,
                         const Containers::IConstNamedAttributes& attributes);
bool OnParamConnection(CSkinModelFactory& factory, const CModelElement& element,
                       const Containers::IConstNamedAttributes& attributes);
bool OnParamToStringLink(CSkinModelFactory& factory, const CModelElement& element,
                         const Containers::IConstNamedAttributes& attributes);
bool OnCurveLink(CSkinModelFactory& factory, const CModelElement& element,
                 const Containers::IConstNamedAttributes& attributes);
bool OnStringLink(CSkinModelFactory& factory, const CModelElement& element,
                  const Containers::IConstNamedAttributes& attributes);
bool OnParamMultiLink(CSkinModelFactory& factory, const CModelElement& element,
                      const Containers::IConstNamedAttributes& attributes);
bool OnCurveMultiLink(CSkinModelFactory& factory, const CModelElement& element,
                      const Containers::IConstNamedAttributes& attributes);
bool OnStringMultiLink(CSkinModelFactory& factory, const CModelElement& element,
                       const Containers::IConstNamedAttributes& attributes);

} // namespace Zentu::SkinEngine
