#pragma once

// The element handlers of the model factory, as ordered tables: the pre-pass table (handlers
// that only record used identifiers) and the parse table (handlers that build objects and
// queue connections). The factory installs MODEL itself, then every entry in table order.
// A family of elements (objects, links, collections and actions) adds its rows to the tables
// in ModelElementHandlers.cpp.

#include "Zentu/Containers/NamedAttributes.h"

#include <vector>

namespace Zentu::SkinEngine {

class CSkinModelFactory;

using ModelElementBegin = bool (*)(CSkinModelFactory& factory, const Containers::IConstNamedAttributes& attributes);
using ModelElementEnd = bool (*)(CSkinModelFactory& factory);

struct CModelElementHandler
{
  const char* name;
  ModelElementBegin begin; // may be null
  ModelElementEnd end;     // may be null
};

const std::vector<CModelElementHandler>& GetModelPreParseHandlers();
const std::vector<CModelElementHandler>& GetModelParseHandlers();

// Pre-pass handlers of every element that names other objects.
namespace ModelPrePass {
bool RecordLinkEnds(CSkinModelFactory& factory, const Containers::IConstNamedAttributes& attributes);
bool RecordMultiLinkEnds(CSkinModelFactory& factory, const Containers::IConstNamedAttributes& attributes);
bool RecordConnectionEnds(CSkinModelFactory& factory, const Containers::IConstNamedAttributes& attributes);
bool RecordOwnId(CSkinModelFactory& factory, const Containers::IConstNamedAttributes& attributes);
bool RecordActionUrl(CSkinModelFactory& factory, const Containers::IConstNamedAttributes& attributes);
bool RecordParamSource(CSkinModelFactory& factory, const Containers::IConstNamedAttributes& attributes);
bool RecordCurveValueSources(CSkinModelFactory& factory, const Containers::IConstNamedAttributes& attributes);
bool RecordCurveSource(CSkinModelFactory& factory, const Containers::IConstNamedAttributes& attributes);
bool RecordSurfaceValueSources(CSkinModelFactory& factory, const Containers::IConstNamedAttributes& attributes);
bool RecordFormulaParamNames(CSkinModelFactory& factory, const Containers::IConstNamedAttributes& attributes);
bool RecordFormulaCurveNames(CSkinModelFactory& factory, const Containers::IConstNamedAttributes& attributes);
bool RecordFormulaSurfaceNames(CSkinModelFactory& factory, const Containers::IConstNamedAttributes& attributes);
bool RecordObjectLists(CSkinModelFactory& factory, const Containers::IConstNamedAttributes& attributes);
} // namespace ModelPrePass

// Parse handlers of the persistence and exposure lists.
bool OnPersistentList(CSkinModelFactory& factory, const Containers::IConstNamedAttributes& attributes);
bool OnExposedList(CSkinModelFactory& factory, const Containers::IConstNamedAttributes& attributes);

} // namespace Zentu::SkinEngine
