/*
 * Holds a plug-in's identity and the effect types it owns. The identity has to be defined before
 * Initialize, which only checks it; the types come later, when PrepareEffectTypes runs the
 * CreateEffectTypes hook and the hook hands them to AddEffectType.
 */
#include "Platform/RTAS/ProcessGroup.h"

void CProcessGroup::DefineManufacturerNames(const char* names)
{
  m_manufacturerNames.assign(names != nullptr ? names : "");
}

void CProcessGroup::DefinePlugInNames(const char* names)
{
  m_plugInNames.assign(names != nullptr ? names : "");
}

int CProcessGroup::Initialize()
{
  const bool complete =
      m_manufacturerId != 0 && m_plugInId != 0 && !m_manufacturerNames.empty() && !m_plugInNames.empty();
  return complete ? kPI_NoError : kPI_IncompleteGroup;
}

void CEffectGroup::AddEffectType(CEffectType* type)
{
  // Owned before push_back, so a failed allocation there deletes the type.
  std::unique_ptr<CEffectType> owned(type);
  if (owned != nullptr)
    m_types.push_back(std::move(owned));
}

int CEffectGroup::PrepareEffectTypes()
{
  if (!m_typesCreated)
  {
    try
    {
      CreateEffectTypes();
      // Set only after the hook returns, so a throw leads to a retry, while a hook that adds
      // nothing is not run again.
      m_typesCreated = true;
    }
    catch (...)
    {
      // Drops types added before the throw, which a retry would otherwise duplicate.
      m_types.clear();
      return kPI_UnknownError;
    }
  }
  return m_types.empty() ? kPI_NoEffectTypes : kPI_NoError;
}

const CEffectType* CEffectGroup::GetEffectType(int index) const
{
  if (index < 0 || index >= GetEffectTypeCount())
    return nullptr;
  return m_types[static_cast<std::size_t>(index)].get();
}
