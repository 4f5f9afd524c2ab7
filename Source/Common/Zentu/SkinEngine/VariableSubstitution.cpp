#include "Zentu/SkinEngine/VariableSubstitution.h"

#include "Zentu/Containers/NamedAttributes.h"
#include "Zentu/Core/CharString.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Zentu::SkinEngine {

bool SubstituteVariables(const Containers::IConstNamedAttributes& scope, Core::CCharString& text)
{
  const std::string source = text.GetString();
  std::string::size_type open = source.find('$');
  if (open == std::string::npos)
    return false;

  std::string output;
  std::string::size_type copiedUpTo = 0;
  bool changed = false;
  while (open != std::string::npos)
  {
    const std::string::size_type close = source.find('$', open + 1);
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
    output.append(source, copiedUpTo, open - copiedUpTo);
    output.append(value);
    copiedUpTo = close + 1;
    changed = true;
    open = source.find('$', close + 1);
  }
  if (changed)
  {
    output.append(source, copiedUpTo, std::string::npos);
    text.Assign(output.c_str());
  }
  return changed;
}

bool SubstituteAttributeVariables(const Containers::IConstNamedAttributes& scope,
                                  Containers::INamedAttributes& attributes)
{
  // Collect first: setting a value while iterating would invalidate the iterators.
  std::vector<std::pair<std::string, Core::CCharString>> changes;
  {
    std::unique_ptr<Containers::IConstValueIterator<const char*>> names(attributes.CreateNameIterator());
    std::unique_ptr<Containers::IConstValueIterator<const char*>> values(attributes.CreateValueIterator());
    for (names->First(), values->First(); !names->IsDone() && !values->IsDone(); names->Next(), values->Next())
    {
      Core::CCharString value(values->Get());
      if (SubstituteVariables(scope, value))
        changes.emplace_back(names->Get(), std::move(value));
    }
  }
  for (const auto& change : changes)
    attributes.SetValue(change.first.c_str(), change.second.GetString());
  return !changes.empty();
}

} // namespace Zentu::SkinEngine
