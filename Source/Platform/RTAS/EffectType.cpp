/*
 * Stores what an effect type declares and turns a request for an instance into a call of the
 * plug-in's callback, reporting an exception from it as text with a null result.
 */
#include "Platform/RTAS/EffectType.h"

#include <exception>
#include <new>

void CEffectType::DefineTypeNames(const char* names)
{
  m_names.assign(names != nullptr ? names : "");
}

void CEffectType::DefineStemFormats(std::int32_t inputFormat, std::int32_t outputFormat)
{
  m_inputFormat = inputFormat;
  m_outputFormat = outputFormat;
}

CProcess* CEffectType::CreateProcess(std::string& failure) const
{
  failure.clear();
  if (m_instanceCallback == nullptr)
  {
    failure = "the effect type has no instance callback";
    return nullptr;
  }
  try
  {
    return m_instanceCallback();
  }
  catch (const std::bad_alloc&)
  {
    // Caught ahead of std::exception, its base class, so that running out of memory gets this
    // fixed wording instead of the what() text.
    failure = "not enough memory";
  }
  catch (const std::exception& exception)
  {
    failure = exception.what();
  }
  catch (...)
  {
    failure = "an unknown error";
  }
  return nullptr;
}

CProcess* CEffectType::CreateProcess() const
{
  std::string failure;
  return CreateProcess(failure);
}

CEffectTypeRTAS::CEffectTypeRTAS(std::int32_t typeNumber, OSType plugInId)
  : m_typeNumber(typeNumber), m_plugInId(plugInId)
{
}
