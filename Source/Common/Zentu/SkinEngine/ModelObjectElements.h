#pragma once

// Parse handlers of the MODEL elements that create model objects: parameters, curves and
// strings held by the model, formula objects, objects recorded over time and value parameters.
// Each reads its element's attributes, skips an element whose identifier nothing uses, adds the
// object to the model and queues the connections the linking pass runs.

#include "Zentu/Containers/NamedAttributes.h"
#include "Zentu/SkinEngine/ModelElementDescriptor.h"

namespace Zentu {
namespace DataModel {
namespace Objects {
class CParamInfo;
} // namespace Objects
} // namespace DataModel
namespace SkinEngine {

class CSkinModelFactory;

namespace ModelObjects {

using Attributes = Containers::IConstNamedAttributes;

bool OnParam(CSkinModelFactory& factory, const CModelElement& element, const Attributes& attributes);
bool OnCurve(CSkinModelFactory& factory, const CModelElement& element, const Attributes& attributes);
bool OnString(CSkinModelFactory& factory, const CModelElement& element, const Attributes& attributes);
bool OnFormulaParam(CSkinModelFactory& factory, const CModelElement& element, const Attributes& attributes);
bool OnFormulaCurve(CSkinModelFactory& factory, const CModelElement& element, const Attributes& attributes);
bool OnFormulaSurface(CSkinModelFactory& factory, const CModelElement& element, const Attributes& attributes);
bool OnParamAnimator(CSkinModelFactory& factory, const CModelElement& element, const Attributes& attributes);
bool OnCurveFromParamOverTime(CSkinModelFactory& factory, const CModelElement& element, const Attributes& attributes);
bool OnSurfaceFromCurveOverTime(CSkinModelFactory& factory, const CModelElement& element, const Attributes& attributes);
bool OnCurveValueParam(CSkinModelFactory& factory, const CModelElement& element, const Attributes& attributes);
bool OnSurfaceValueParam(CSkinModelFactory& factory, const CModelElement& element, const Attributes& attributes);

} // namespace ModelObjects
} // namespace SkinEngine
} // namespace Zentu
