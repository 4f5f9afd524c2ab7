/*
 * Joins, splits and rebases path strings by looking for the last separator or the last dot. The
 * searches and joins recognise only '/', so a path written with '\' has to pass through
 * NormalizePath first. MakeRelativePath does this for both arguments, MakeAbsolutePath only for
 * the base.
 */
#include "Zentu/CoreUtilities/FilePath.h"

#include <cstring>
#include <utility>

namespace Zentu {
namespace CoreUtilities {

using Core::CCharString;

namespace {

char* Duplicate(const char* begin)
{
  return CCharString(begin).Duplicate();
}

int LastSeparator(const CCharString& path)
{
  return path.ReverseFindChar(-1, kPathSeparator);
}

bool StartsWith(const CCharString& text, const CCharString& prefix)
{
  // strncmp stops at the end of the shorter string, so a text shorter than the prefix simply
  // compares unequal.
  return std::strncmp(text.GetString(), prefix.GetString(), static_cast<std::size_t>(prefix.GetLength())) == 0;
}

bool EndsWithSeparator(const CCharString& path)
{
  const int length = path.GetLength();
  return length > 0 && path.GetString()[length - 1] == kPathSeparator;
}

} // namespace

void NormalizePath(CCharString& path)
{
  const char* text = path.GetString();
  const int length = path.GetLength();
  CCharString result;
  result.Reserve(length);
  char previous = '\0';
  for (int i = 0; i < length; ++i)
  {
    char c = text[i];
    if (c == kForeignPathSeparator)
      c = kPathSeparator;
    // The second character of a leading pair survives; every other repeat is dropped.
    const bool repeat = c == kPathSeparator && previous == kPathSeparator && i != 1;
    if (!repeat)
      result.AppendChars(&c, 1, false);
    // Set for dropped characters too, so a run of any length collapses: "///a" keeps indexes 0 and
    // 1, drops 2 and gives "//a", while "a//b" gives "a/b".
    previous = c;
  }
  path = std::move(result);
}

bool IsAbsolutePath(const CCharString& path)
{
  const char* text = path.GetString();
  if (text[0] != kPathSeparator)
    return false;
  const int rootLength = text[1] == kPathSeparator ? 2 : 1;
  return path.GetLength() > rootLength;
}

void AppendPath(CCharString& path, const char* part)
{
  // An empty path gets no separator, which would turn a relative part into an absolute one.
  if (path.GetLength() > 0 && !EndsWithSeparator(path))
  {
    path.AppendChars(&kPathSeparator, 1);
  }
  path.Append(part);
}

// The path stays normalised even when the result is false. The base folder itself matches only
// with its separator: against base "/a", "/a/" becomes "" and gives true, while "/a" gives false.
bool MakeRelativePath(CCharString& path, const char* base)
{
  NormalizePath(path);
  if (base == nullptr)
    return false;
  // The base with exactly one separator after it, so that "/a" never matches "/ab/x".
  CCharString prefix(base);
  NormalizePath(prefix);
  if (!EndsWithSeparator(prefix))
    prefix.AppendChars(&kPathSeparator, 1);
  if (!StartsWith(path, prefix))
    return false;
  path = CCharString(path.GetString() + prefix.GetLength());
  return true;
}

bool MakeAbsolutePath(CCharString& path, const char* base)
{
  if (IsAbsolutePath(path))
    return false;
  // An empty base adds nothing: "x" stays "x", yet the result is true.
  CCharString result(base);
  NormalizePath(result);
  AppendPath(result, path.GetString());
  path = std::move(result);
  return true;
}

char* GetFolderPart(const CCharString& path)
{
  const int separator = LastSeparator(path);
  CCharString folder;
  if (separator >= 0)
    folder.AssignLeft(path, separator + 1);
  return folder.Duplicate();
}

char* GetFileNamePart(const CCharString& path)
{
  return Duplicate(path.GetString() + LastSeparator(path) + 1);
}

char* GetExtension(const CCharString& path)
{
  const int dot = path.ReverseFindChar(-1, '.');
  return Duplicate(dot < 0 ? "" : path.GetString() + dot);
}

char* GetBaseName(const CCharString& path)
{
  // The folder is cut off first, so a dot in a folder name is not taken for the extension: "a.b/c"
  // gives "c".
  CCharString name(path.GetString() + LastSeparator(path) + 1);
  const int dot = name.ReverseFindChar(-1, '.');
  if (dot >= 0)
    name.Truncate(dot);
  return name.Duplicate();
}

void InsertBeforeExtension(CCharString& path, const char* text)
{
  const int dot = path.ReverseFindChar(-1, '.');
  if (dot >= 0)
    path.Insert(text, dot);
}

} // namespace CoreUtilities
} // namespace Zentu
