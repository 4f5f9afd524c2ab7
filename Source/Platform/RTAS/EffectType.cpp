#include "Platform/RTAS/EffectType.h"

void CEffectType::DefineTypeNames(const char* names)
{
  m_names.assign(names != nullptr ? names : "");
}

void CEffectType::DefineStemFormats(std::int32_t inputFormat, std::int32_t outputFormat)
{
  m_inputFormat = inputFormat;
  m_outputFormat = outputFormat;
}

CProcess* CEffectType::CreateProcess() const
{
  if (m_instanceCallback == nullptr)
    return nullptr;
  try
  {
    return m_instanceCallback();
  }
  catch (...)
  {
    return nullptr;
  }
}

CEffectTypeRTAS::CEffectTypeRTAS(std::int32_t typeNumber, OSType plugInId)
  : m_typeNumber(typeNumber), m_plugInId(plugInId)
{
}
