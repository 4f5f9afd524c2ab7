#include "Support/ProbeFont.h"

#include <fstream>
#include <iterator>

namespace ZentuTest {
namespace {

constexpr const char* kSourceFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr const char* kSourceFamily = "DejaVu Sans Mono"; // as long as the probe's name

std::string Utf16BigEndian(const std::string& text)
{
  std::string wide;
  for (char c : text)
  {
    wide.push_back('\0');
    wide.push_back(c);
  }
  return wide;
}

void ReplaceAll(std::string& bytes, const std::string& from, const std::string& to)
{
  for (std::size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size()))
    bytes.replace(at, from.size(), to);
}

} // namespace

bool WriteProbeFont(const std::string& path)
{
  std::ifstream in(kSourceFile, std::ios::binary);
  if (!in)
    return false;
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The name table holds the family both as single bytes and as UTF-16; checksums go unread.
  ReplaceAll(bytes, kSourceFamily, kProbeFontFamily);
  ReplaceAll(bytes, Utf16BigEndian(kSourceFamily), Utf16BigEndian(kProbeFontFamily));
  std::ofstream out(path, std::ios::binary);
  out << bytes;
  return static_cast<bool>(out);
}

} // namespace ZentuTest
