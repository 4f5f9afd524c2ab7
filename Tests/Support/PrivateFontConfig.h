#pragma once

// Font configurations of a test's own (fontconfig's FONTCONFIG_FILE), each with a font cache
// folder of its own: a program run short of memory must never write the machine's font caches,
// and a row that needs a machine without some font gets one without changing the machine.

#include "Support/TempFolder.h"

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ZentuTest {

// The Droid fallback font's folder (fonts-droid-fallback): the only font of a machine without
// "DejaVu Sans", in the rows that need one.
constexpr const char* kDroidFontFolder = "/usr/share/fonts/truetype/droid";

class CPrivateFontConfig
{
public:
  // The machine's configuration and fonts, cached in a folder of its own: fontconfig writes its
  // caches to the first cache folder it can, and still reads the machine's.
  CPrivateFontConfig() { Write("<include ignore_missing=\"yes\">" + Escaped(MachineConfigFile()) + "</include>"); }
  // Only the fonts of the folders but those of the rejected families, under none of the
  // machine's rules, cached only in its own folder.
  explicit CPrivateFontConfig(const std::vector<std::string>& fontFolders,
                              const std::vector<std::string>& rejectedFamilies = {})
  {
    std::string rest;
    for (const std::string& folder : fontFolders)
      rest += "<dir>" + Escaped(folder) + "</dir>";
    for (const std::string& family : rejectedFamilies)
      rest += "<selectfont><rejectfont><pattern><patelt name=\"family\"><string>" + Escaped(family) +
              "</string></patelt></pattern></rejectfont></selectfont>";
    Write(rest);
  }
  CPrivateFontConfig(const CPrivateFontConfig&) = delete;
  CPrivateFontConfig& operator=(const CPrivateFontConfig&) = delete;

  const std::filesystem::path& File() const { return m_file; }
  const std::filesystem::path& CacheFolder() const { return m_cache; }
  // The environment entry that gives a program this configuration.
  std::string Variable() const { return "FONTCONFIG_FILE=" + m_file.string(); }

private:
  static std::string MachineConfigFile()
  {
    const char* const file = std::getenv("FONTCONFIG_FILE");
    if (file != nullptr && *file == '/')
      return file;
    const char* const path = std::getenv("FONTCONFIG_PATH");
    return std::string(path != nullptr && *path == '/' ? path : "/etc/fonts") + "/fonts.conf";
  }
  static std::string Escaped(const std::string& text)
  {
    std::string escaped;
    for (const char c : text)
      escaped += c == '&' ? "&amp;" : c == '<' ? "&lt;" : c == '>' ? "&gt;" : std::string(1, c);
    return escaped;
  }
  // The cache folder comes first, before any the rest names.
  void Write(const std::string& rest)
  {
    m_cache = m_folder.Path() / "cache";
    m_file = m_folder.Path() / "fonts.conf";
    std::filesystem::create_directory(m_cache);
    WriteFile(m_file, "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig><cachedir>" +
                          Escaped(m_cache.string()) + "</cachedir>" + rest + "</fontconfig>\n");
  }

  CTempFolder m_folder{"zentu-fonts-"};
  std::filesystem::path m_cache;
  std::filesystem::path m_file;
};

// The machine's configuration when the folders are none, else one of only their fonts.
inline std::unique_ptr<CPrivateFontConfig> MakeFontConfig(const std::vector<std::string>& fontFolders)
{
  return fontFolders.empty() ? std::make_unique<CPrivateFontConfig>()
                             : std::make_unique<CPrivateFontConfig>(fontFolders);
}

// The number of fonts a configuration lists, as any program that uses it finds them (from its
// caches, or by a scan that writes them); -1 when fontconfig cannot load it. Called without a
// memory limit, so whatever caches it writes are whole.
inline int ListedFonts(const std::filesystem::path& file)
{
  FcConfig* const config = FcConfigCreate();
  if (config == nullptr)
    return -1;
  int count = -1;
  if (FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(file.c_str()), FcTrue) &&
      FcConfigBuildFonts(config))
    if (const FcFontSet* const fonts = FcConfigGetFonts(config, FcSetSystem))
      count = fonts->nfont;
  FcConfigDestroy(config);
  return count;
}

} // namespace ZentuTest
