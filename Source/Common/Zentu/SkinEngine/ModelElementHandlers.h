#pragma once

// The MODEL elements of the model factory, one descriptor each (ModelElementDescriptor.h), in
// the parse's registration order. The factory installs MODEL itself, then for the pre-pass
// RunModelPrePass under every element's name and for the parse every element's own handlers.
// A family of elements (objects, links, collections and actions) adds its rows to the table in
// ModelElementHandlers.cpp.

#include "Zentu/Containers/NamedAttributes.h"
#include "Zentu/SkinEngine/ModelElementDescriptor.h"

#include <vector>

namespace Zentu::SkinEngine {

const std::vector<CModelElement>& GetModelElements();

// The pre-pass of any element: records every identifier that its reference attributes name (a
// present attribute only), then its own id when kept, then runs its own pre-pass step.
bool RunModelPrePass(CSkinModelFactory& factory, const CModelElement& element,
                     const Containers::IConstNamedAttributes& attributes);

// Pre-pass steps of the elements that do more than record references.
namespace ModelPrePass {
// Report a missing end, as the parse does; the pre-pass goes on.
bool CheckLinkEnds(CSkinModelFactory& factory, const CModelElement& element,
                   const Containers::IConstNamedAttributes& attributes);
bool CheckConnectionEnds(CSkinModelFactory& factory, const CModelElement& element,
                         const Containers::IConstNamedAttributes& attributes);
bool RecordActionUrl(CSkinModelFactory& factory, const CModelElement& element,
                     const Containers::IConstNamedAttributes& attributes);
bool RecordFormulaParamNames(CSkinModelFactory& factory, const CModelElement& element,
                             const Containers::IConstNamedAttributes& attributes);
bool RecordFormulaCurveNames(CSkinModelFactory& factory, const CModelElement& element,
                             const Containers::IConstNamedAttributes& attributes);
bool RecordFormulaSurfaceNames(CSkinModelFactory& factory, const CModelElement& element,
                               const Containers::IConstNamedAttributes& attributes);
} // namespace ModelPrePass

// Parse handlers of the persistence and exposure lists.
bool OnPersistentList(CSkinModelFactory& factory, const CModelElement& element,
                      const Containers::IConstNamedAttributes& attributes);
bool OnExposedList(CSkinModelFactory& factory, const CModelElement& element,
                   const Containers::IConstNamedAttributes& attributes);

} // namespace Zentu::SkinEngine
