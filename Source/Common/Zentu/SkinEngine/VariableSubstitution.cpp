/*
 * Expands $name$ references in one left-to-right pass over a copy of the text, building the result
 * in a separate string. The text is assigned only once the whole result is known to fit, so a
 * failure halfway leaves it untouched. The attribute version runs the same pass on a copy of each
 * value and stores the changed ones after the iteration has ended.
 */
#include "Zentu/SkinEngine/VariableSubstitution.h"

#include "Zentu/Containers/NamedAttributes.h"
#include "Zentu/Core/CharString.h"
#include "Zentu/SkinEngine/SkinLimits.h"

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Zentu::SkinEngine {

bool SubstituteVariables(const Containers::IConstNamedAttributes& scope, Core::CCharString& text, std::size_t maxLength,
                         bool* tooLong)
{
  if (tooLong != nullptr)
    *tooLong = false;
  const std::string source = text.GetString();
  std::string::size_type open = source.find('$');
  if (open == std::string::npos)
    return false;

  std::string output;
  // Everything in source before this index is already in output; unknown references stay behind it
  // and are copied later as plain text.
  std::string::size_type copiedUpTo = 0;
  bool changed = false;
  while (open != std::string::npos)
  {
    const std::string::size_type close = source.find('$', open + 1);
    // A '$' without a partner is ordinary text and goes out with the tail.
    if (close == std::string::npos)
      break;
    const std::string name = source.substr(open + 1, close - open - 1);
    const char* value = scope.GetValue(name.c_str());
    if (value == nullptr)
    {
      // The closing '$' of an unknown name may open the next reference.
      open = close;
      continue;
    }
    // Checked before anything is appended, so a doubling chain never allocates past the bound.
    const std::size_t valueLength = std::strlen(value);
    const std::size_t grown = output.size() + (open - copiedUpTo) + valueLength;
    if (grown > maxLength)
    {
      if (tooLong != nullptr)
        *tooLong = true;
      return false;
    }
    output.append(source, copiedUpTo, open - copiedUpTo);
    output.append(value, valueLength);
    copiedUpTo = close + 1;
    changed = true;
    open = source.find('$', close + 1);
  }
  if (changed)
  {
    // The check in the loop leaves out the text after the last reference, so the tail is measured
    // here. A text without replacements never gets this far, whatever its length.
    if (output.size() + (source.size() - copiedUpTo) > maxLength)
    {
      if (tooLong != nullptr)
        *tooLong = true;
      return false;
    }
    output.append(source, copiedUpTo, std::string::npos);
    text.Assign(output.c_str());
  }
  return changed;
}

bool SubstituteVariables(const Containers::IConstNamedAttributes& scope, Core::CCharString& text)
{
  return SubstituteVariables(scope, text, Limits::kMaxValueLength);
}

SSubstitution SubstituteAttributeVariables(const Containers::IConstNamedAttributes& scope,
                                           Containers::INamedAttributes& attributes)
{
  SSubstitution result;
  // Collect first: setting a value while iterating would invalidate the iterators.
  std::vector<std::pair<std::string, Core::CCharString>> changes;
  {
    std::unique_ptr<Containers::IConstValueIterator<const char*>> names(attributes.CreateNameIterator());
    std::unique_ptr<Containers::IConstValueIterator<const char*>> values(attributes.CreateValueIterator());
    // Names and values are paired by position, so both iterators must advance together.
    for (names->First(), values->First(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
    {
      Core::CCharString value(values->Get());
      bool tooLong = false;
      if (SubstituteVariables(scope, value, Limits::kMaxValueLength, &tooLong))
      {
        result.substitutedLength += static_cast<std::size_t>(value.GetLength());
        changes.emplace_back(names->Get(), std::move(value));
      }
      else if (tooLong && result.tooLongAttribute.empty())
      {
        result.tooLongAttribute = names->Get();
      }
    }
  }
  for (const auto& change : changes)
    attributes.SetValue(change.first.c_str(), change.second.GetString());
  result.changed = !changes.empty();
  return result;
}

} // namespace Zentu::SkinEngine
