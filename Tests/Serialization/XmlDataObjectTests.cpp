/*
 * Pins the exact text that the XML stream saves for scalar entries: one document gets an entry of
 * each kind, and its whole saved text is compared with a literal, so a change in number format,
 * escaping or entry order fails the test.
 */
#include "Zentu/Serialization/XmlDataObject.h"

#include "Zentu/Serialization/TypeSerializer.h"
#include "Zentu/Serialization/VectorSerializer.h"
#include "Zentu/Core/DynamicVector.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

using Zentu::Serialization::CXmlDataObject;
using Zentu::Serialization::IDeSerialize;
using Zentu::Serialization::IReadDataStream;
using Zentu::Serialization::ISerialize;
using Zentu::Serialization::IWriteDataStream;

// SaveToBuffer hands over an array that the caller must release with delete[]; a null result
// becomes an empty string, since std::string must not be built from null.
std::string Compact(const CXmlDataObject& xml)
{
  char* text = nullptr;
  EXPECT_TRUE(xml.SaveToBuffer(text));
  std::string result(text != nullptr ? text : "");
  delete[] text;
  return result;
}

std::string TempPath(const char* tag)
{
  // The process id keeps test processes running at the same time from sharing a file.
  return testing::TempDir() + "h3_xml_" + tag + "_" + std::to_string(getpid()) + ".xml";
}

std::string ReadFile(const std::string& path)
{
  std::ifstream file(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

std::string ReadBack(const CXmlDataObject& xml, const char* name)
{
  char* text = nullptr;
  // The marker tells a missing entry from one holding an empty string.
  if (!xml.ReadString(name, text))
    return "<absent>";
  std::string result(text);
  delete[] text;
  return result;
}

const char kDeclaration[] = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>";

TEST(XmlDataObject, ScalarsHaveTheirExactTextForms)
{
  CXmlDataObject xml("state");
  xml.WriteInt("i", -60);
  // The nearest float to 0.1 is slightly above it, hence 0.10000000149 in the expected text.
  xml.WriteFloat("f", 0.1f);
  xml.WriteFloat("big", 1e20f);
  xml.WriteFloat("half", 0.5f);
  xml.WriteDouble("d", 1.0 / 3.0);
  xml.WriteBool("t", true);
  xml.WriteBool("n", false);
  const unsigned char bytes[] = {'a', 'b', 'c', 0xFF};
  // Base64 turns the first three bytes into YWJj; the lone 0xFF left over gives /w==, which covers
  // padding.
  xml.WriteData("data", bytes, 4);
  xml.WriteString("s", "a<b & \"c\"");
  EXPECT_EQ(Compact(xml), std::string(kDeclaration) +
                              "<state><i>-60</i><f>0.10000000149</f><big>1.00000002e+20</big>"
                              "<half>0.5</half><d>0.33333333333333331483</d><t>1</t><n>0</n>"
                              "<data>YWJj/w==</data><s>a&lt;b &amp; &quot;c&quot;</s></state>");
}

} // namespace
