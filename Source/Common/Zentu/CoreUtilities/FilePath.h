#pragma once

// Path helpers over byte-string paths. The separator is '/'; skins and data written on Windows
// use '\', which NormalizePath turns into '/'. No helper touches the file system.
// Helpers that return char* hand out a new[] array that the caller releases with delete[].

#include "Zentu/Core/CharString.h"

namespace Zentu {
namespace CoreUtilities {

constexpr char kPathSeparator = '/';
// Accepted on input and replaced by kPathSeparator when a path is normalised.
constexpr char kForeignPathSeparator = '\\';

// Separators become '/', runs of them collapse to one; a leading pair (the network-path form)
// stays. Everything else, a trailing separator included, is kept.
void NormalizePath(Core::CCharString& path);

// A root followed by at least one more character: "/a" and "//a" are absolute, "/" and "//"
// alone are not.
bool IsAbsolutePath(const Core::CCharString& path);

// Puts one separator between a non-empty path and part (none when path already ends with one).
void AppendPath(Core::CCharString& path, const char* part);

// Normalises path; when it lies below base, replaces it by the rest after base and gives true.
// Letter case counts: on this file system "/Data" and "/data" are different folders.
bool MakeRelativePath(Core::CCharString& path, const char* base);

// A relative path is put after the normalised base (AppendPath) and gives true; an absolute one
// is left alone and gives false. The path itself is not normalised.
bool MakeAbsolutePath(Core::CCharString& path, const char* base);

// Up to and including the last separator; "" when there is none.
char* GetFolderPart(const Core::CCharString& path);
// After the last separator; the whole path when there is none; "" when it ends with one.
char* GetFileNamePart(const Core::CCharString& path);
// From the last '.' to the end (the search does not stop at a separator); "" without a '.'.
char* GetExtension(const Core::CCharString& path);
// The file name without its last '.' and what follows; the whole name when it has no '.'.
char* GetBaseName(const Core::CCharString& path);

// Inserts text before the last '.' of the path ("knob.png" + "_mouse" = "knob_mouse.png");
// a path without '.' is left unchanged.
void InsertBeforeExtension(Core::CCharString& path, const char* text);

} // namespace CoreUtilities
} // namespace Zentu
