#pragma once

// The collection and action elements of a MODEL section: COLLECTION and FOREACH record their
// content and build one small model per item from it (ModelCollectionItemFactory.h);
// FUNCTION_INVOKE_ACTION makes an action that opens a web address. The model factory's handler
// tables (ModelElementHandlers.cpp) list these handlers.

#include "Zentu/Containers/NamedAttributes.h"
#include "Zentu/SkinEngine/ModelElementDescriptor.h"

namespace Zentu::SkinEngine {

namespace ModelCollections {

// Pre-pass: records the content and replays it once with every item variable bound to the
// collection's identifier followed by "[*]", so that what the items use is recorded as patterns.
bool RecordCollection(CSkinModelFactory& factory, const CModelElement& element,
                      const Containers::IConstNamedAttributes& attributes);
bool RecordCollectionEnd(CSkinModelFactory& factory, const CModelElement& element);
bool RecordForEachEnd(CSkinModelFactory& factory, const CModelElement& element);

// Parse.
bool OnCollection(CSkinModelFactory& factory, const CModelElement& element,
                  const Containers::IConstNamedAttributes& attributes);
bool OnCollectionEnd(CSkinModelFactory& factory, const CModelElement& element);
bool OnForEach(CSkinModelFactory& factory, const CModelElement& element,
               const Containers::IConstNamedAttributes& attributes);
bool OnForEachEnd(CSkinModelFactory& factory, const CModelElement& element);
bool OnFunctionInvokeAction(CSkinModelFactory& factory, const CModelElement& element,
                            const Containers::IConstNamedAttributes& attributes);

} // namespace ModelCollections
} // namespace Zentu::SkinEngine
