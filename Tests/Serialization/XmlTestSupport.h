#pragma once

// The compact text of an XML document, and the declaration every saved document starts with.

#include "Zentu/Serialization/XmlDataObject.h"

#include <gtest/gtest.h>

#include <string>

namespace XmlTest {

inline const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>";

inline std::string Compact(const Zentu::Serialization::CXmlDataObject& xml)
{
  char* text = nullptr;
  EXPECT_TRUE(xml.SaveToBuffer(text));
  std::string result(text != nullptr ? text : "");
  delete[] text;
  return result;
}

} // namespace XmlTest
