#pragma once

// What a MODEL element is made of, written once and read by both passes: its name, its
// attributes (name, kind, default) and its handlers. The pre-pass records the identifiers that
// the reference attributes name; the parse handler reads its attributes, and their defaults,
// through the same descriptor. The table of every element is in ModelElementHandlers.h.

#include "Zentu/Containers/NamedAttributes.h"

#include <vector>

namespace Zentu::SkinEngine {

class CSkinModelFactory;
struct CModelElement;

using ModelElementBegin = bool (*)(CSkinModelFactory& factory, const CModelElement& element,
                                   const Containers::IConstNamedAttributes& attributes);
using ModelElementEnd = bool (*)(CSkinModelFactory& factory, const CModelElement& element);

enum class EModelAttributeKind
{
  kOwnId,         // the element's own identifier
  kReference,     // the identifier of another object: recorded as used by the pre-pass
  kReferenceList, // a ";"-separated list of such identifiers
  kText,
  kNumber,
  kSwitch, // compared exactly with a fixed text ("true", "diff", "modify", ...)
  kFormula,
};

struct CModelAttribute
{
  const char* name;
  EModelAttributeKind kind;
  const char* defaultText = nullptr; // what the parse takes when the attribute is absent
};

struct CModelElement
{
  const char* name;
  std::vector<CModelAttribute> attributes;
  // The pre-pass records the own id when "persistent", else "exposed", is exactly "true".
  bool recordsOwnIdWhenKept = false;
  // Pre-pass steps after the references are recorded; each may be null.
  ModelElementBegin prePass = nullptr;
  ModelElementEnd prePassEnd = nullptr;
  // Parse handlers; each may be null.
  ModelElementBegin parse = nullptr;
  ModelElementEnd parseEnd = nullptr;

  // Null when the element has no attribute of that name.
  const CModelAttribute* Find(const char* attribute) const;
  // The attribute's text, else its default (null when it has none).
  const char* Text(const Containers::IConstNamedAttributes& attributes, const char* attribute) const;
  // The attribute read as a base-10 integer, else its default, else 0.
  int Int(const Containers::IConstNamedAttributes& attributes, const char* attribute) const;
};

} // namespace Zentu::SkinEngine
