/*
 * Pins the path helpers with tables of inputs and expected results. Some helpers edit a
 * CCharString in place, and two of these also report through a bool whether they converted the
 * path; the others return a new character array that the caller must free. Only the forward slash
 * counts as a separator outside normalisation, and the relative and absolute conversions build on
 * normalised folders. Each failure message names the input path, so a broken row can be found in
 * its table.
 */
#include "Zentu/CoreUtilities/FilePath.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using Zentu::Core::CCharString;
namespace paths = Zentu::CoreUtilities;

namespace {

// Takes over an array from new[] and returns its text. The string is built before the owner frees
// the array. The pointer must not be null, since a std::string cannot be made from null.
std::string Take(char* text)
{
  const std::unique_ptr<char[]> owned(text);
  return owned.get();
}

// Wraps the in-place edit so that a table row can be compared as a value.
std::string Normalized(const char* path)
{
  CCharString text(path);
  paths::NormalizePath(text);
  return text.GetString();
}

TEST(FilePath, NormalizePath)
{
  // Backslashes turn into slashes and each run of separators shrinks to one, except that a pair at
  // the very start is kept. So "///a" keeps its first two slashes and loses the third. A trailing
  // separator stays.
  const struct
  {
    const char* path;
    const char* expected;
  } cases[] = {
      {"C:/a//b/x", "C:/a/b/x"},
      {"C:\\a\\\\b\\x", "C:/a/b/x"},
      {"/usr//share\\/skins///dark.xml", "/usr/share/skins/dark.xml"},
      {"//server//share", "//server/share"}, // the leading pair survives
      {"\\\\server\\share\\\\x", "//server/share/x"},
      {"///a", "//a"},
      {"\\a", "/a"},
      {"/a", "/a"},
      {"file.xml", "file.xml"},
      {"", ""},
      {"skins/dark/", "skins/dark/"},
      {"skins\\dark\\\\", "skins/dark/"},
      {"a\\", "a/"},
      {"/", "/"},
      {"//", "//"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, Normalized(c.path)) << "path '" << c.path << "'";
}

TEST(FilePath, IsAbsolutePath)
{
  // An absolute path needs a leading slash, possibly a second one, and then at least one more
  // character. That is why "//" fails while "///" passes: its third slash is the further
  // character.
  const struct
  {
    const char* path;
    bool expected;
  } cases[] = {
      {"/a", true},   {"/usr/lib/x.dpm", true}, {"//x", true}, {"///", true},
      {"/", false},                                                              // a root alone is not enough
      {"//", false},  {"a/b", false},           {"", false},   {"C:\\a", false}, // a drive path means nothing here
      {"\\a", false},                                                            // not normalised yet
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, paths::IsAbsolutePath(CCharString(c.path))) << "path '" << c.path << "'";
}

TEST(FilePath, AppendPath)
{
  // A slash is added unless the path is empty or already ends in one. A null part acts like an
  // empty one, so "a" still becomes "a/". A trailing backslash is no separator here and gets a
  // slash after it.
  const struct
  {
    const char* path;
    const char* part;
    const char* expected;
  } cases[] = {
      {"", "x", "x"},  {"a", "x", "a/x"},    {"a/", "x", "a/x"},    {"/", "x", "/x"},
      {"a", "", "a/"}, {"a", nullptr, "a/"}, {"a\\", "x", "a\\/x"}, // no normalisation
  };
  for (const auto& c : cases)
  {
    CCharString path(c.path);
    paths::AppendPath(path, c.part);
    EXPECT_STREQ(c.expected, path.GetString()) << "path '" << c.path << "'";
  }
}

TEST(FilePath, MakeRelativePath)
{
  // Path and base are both normalised before they are compared, and a slash at the end of the base
  // makes no difference. The base must match whole folder names, so "/data/Skins" is no base of
  // "/data/Skinsets/a.xml".
  const struct
  {
    const char* path;
    const char* base;
    // The expected return value. On false the base is not removed, yet the path may still come
    // back normalised, as "/data//Skins" does.
    bool made;
    const char* expected;
  } cases[] = {
      {"/data/Skins/Dark/main.xml", "/data/Skins", true, "Dark/main.xml"},
      {"/data/Skins/Dark/main.xml", "/data/Skins/", true, "Dark/main.xml"},
      {"\\data\\Skins\\Dark\\\\main.xml", "/data//Skins", true, "Dark/main.xml"},
      {"/data/Skins/Dark/main.xml", "\\data\\Skins\\", true, "Dark/main.xml"},
      {"/data/Skins/Dark/main.xml", "/data/Other", false, "/data/Skins/Dark/main.xml"},
      {"/data//Skins", "/data/Skins", false, "/data/Skins"},                  // equal to the base
      {"/data/Skinsets/a.xml", "/data/Skins", false, "/data/Skinsets/a.xml"}, // whole names only
      // Letter case counts on this file system.
      {"/data/Skins/a.xml", "/data/skins", false, "/data/Skins/a.xml"},
      {"/data/Skins/a.xml", nullptr, false, "/data/Skins/a.xml"},
  };
  for (const auto& c : cases)
  {
    CCharString path(c.path);
    EXPECT_EQ(c.made, paths::MakeRelativePath(path, c.base)) << "path '" << c.path << "'";
    EXPECT_STREQ(c.expected, path.GetString()) << "path '" << c.path << "'";
  }
}

TEST(FilePath, MakeAbsolutePath)
{
  // The base is normalised and joined in front, while the path keeps its own spelling. An absolute
  // path is left alone and gives false. An empty base adds nothing but still gives true.
  const struct
  {
    const char* path;
    const char* base;
    bool made;
    const char* expected;
  } cases[] = {
      {"img/knob.png", "/Skins/", true, "/Skins/img/knob.png"},
      {"img/knob.png", "\\Skins//Dark", true, "/Skins/Dark/img/knob.png"},
      {"img\\knob.png", "/Skins", true, "/Skins/img\\knob.png"}, // the path is not normalised
      {"/abs/knob.png", "/Skins", false, "/abs/knob.png"},
      {"knob.png", "", true, "knob.png"},
  };
  for (const auto& c : cases)
  {
    CCharString path(c.path);
    EXPECT_EQ(c.made, paths::MakeAbsolutePath(path, c.base)) << "path '" << c.path << "'";
    EXPECT_STREQ(c.expected, path.GetString()) << "path '" << c.path << "'";
  }
}

TEST(FilePath, RelativeAndAbsoluteRoundTrip)
{
  // The folder has no trailing slash, so the first call must drop the separator along with it and
  // the second must put it back for the text to match.
  const char* dataFolder = "/opt/plugins/X data";
  CCharString skin("/opt/plugins/X data/Skins/Green.xml");
  ASSERT_TRUE(paths::MakeRelativePath(skin, dataFolder));
  EXPECT_STREQ("Skins/Green.xml", skin.GetString());
  ASSERT_TRUE(paths::MakeAbsolutePath(skin, dataFolder));
  EXPECT_STREQ("/opt/plugins/X data/Skins/Green.xml", skin.GetString());
}

TEST(FilePath, NameParts)
{
  // Folder and file name together give back the whole path, as the folder keeps its last slash.
  // The extension runs from the last dot of the whole path, but the base name is cut from the file
  // name alone: "a.b/c" has the extension ".b/c" and the base name "c".
  const struct
  {
    const char* path;
    const char* folder;
    const char* fileName;
    const char* extension;
    const char* baseName;
  } cases[] = {
      {"/dir/Plugin.dpm", "/dir/", "Plugin.dpm", ".dpm", "Plugin"},
      {"/dir/A.b.dpm", "/dir/", "A.b.dpm", ".dpm", "A.b"},
      {"file", "", "file", "", "file"},
      {"/dir/", "/dir/", "", "", ""},
      {"a.b/c", "a.b/", "c", ".b/c", "c"}, // the extension search crosses separators
      {".hidden", "", ".hidden", ".hidden", ""},
      {"", "", "", "", ""},
  };
  for (const auto& c : cases)
  {
    const CCharString path(c.path);
    // Every one of these calls returns its own array, which Take frees.
    EXPECT_EQ(c.folder, Take(paths::GetFolderPart(path))) << "path '" << c.path << "'";
    EXPECT_EQ(c.fileName, Take(paths::GetFileNamePart(path))) << "path '" << c.path << "'";
    EXPECT_EQ(c.extension, Take(paths::GetExtension(path))) << "path '" << c.path << "'";
    EXPECT_EQ(c.baseName, Take(paths::GetBaseName(path))) << "path '" << c.path << "'";
  }
}

TEST(FilePath, InsertBeforeExtension)
{
  // The text goes in front of the last dot only, so "knob.v2.png" keeps ".v2" before it. A path
  // without a dot stays unchanged; the text is not appended.
  const struct
  {
    const char* path;
    const char* expected;
  } cases[] = {
      {"knob.png", "knob_mouse.png"},
      {"img/knob.v2.png", "img/knob.v2_mouse.png"},
      {"img/knob", "img/knob"},
      {"", ""},
  };
  for (const auto& c : cases)
  {
    CCharString path(c.path);
    paths::InsertBeforeExtension(path, "_mouse");
    EXPECT_STREQ(c.expected, path.GetString()) << "path '" << c.path << "'";
  }
}

} // namespace
