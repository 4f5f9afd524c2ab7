/*
 * Turns converter output and C strings into std::string for comparison, with a readable marker in
 * place of a null pointer.
 */
#pragma once

#include "Zentu/Core/Command.h"
#include "Zentu/Core/EventProvider.h"
#include "Zentu/DataModel/Objects/InfoInterfaces.h"

#include "Support/EventCounter.h"

#include <memory>
#include <string>

namespace InfoTest {

using CNotificationCounter = ZentuTest::CEventCounter;

inline std::string Text(const Zentu::DataModel::Objects::IParamValueToText& converter, float value)
{
  char* text = nullptr;
  converter.ToText(value, text);
  // Takes over the array before the copy is made, so it is freed even if that throws.
  std::unique_ptr<char[]> owned(text);
  return text ? std::string(text) : std::string("<null>");
}

inline std::string OrNull(const char* text)
{
  return text ? std::string(text) : std::string("<null>");
}

} // namespace InfoTest
