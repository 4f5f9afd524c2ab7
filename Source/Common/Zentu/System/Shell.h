#pragma once

// File-system and desktop services: folder creation, existence test, the per-user application
// data folder and opening a document or web page in the user's application.
// Every function may be called from any thread.

#include <cstdint>

namespace Zentu {
namespace System {

// Creates every missing folder of an absolute path. True when the folder exists afterwards;
// false for a relative or empty path, missing rights, or a file standing where a folder goes.
bool CreateFolder(const char* path);

// True when a file or folder exists at the path; false for null or "".
bool FileExists(const char* path);

// Result codes of GetAppDataFolder; negative values are failures.
using TShellResult = std::int32_t;
constexpr TShellResult kShellResultOk = 0;
constexpr TShellResult kShellResultFailed = -2147467259; // the unspecified-failure code

// The per-user application data folder ($XDG_CONFIG_HOME, else ~/.config). Nothing is created
// here: a folder is made only when a file is written in it (CreateFolderInAppData). A failure
// when there is no home folder, or a file stands where the folder would be. folder receives a
// new[] array that the caller releases with delete[]; it holds "" on failure. The array has room
// for at least 260 bytes.
TShellResult GetAppDataFolder(char*& folder);

// Makes the folder at path, inside the application data folder, for a file about to be written
// there: the missing folders of path, the application data folder too, but never a missing home
// folder, nor anything outside the application data folder. True when path is a folder
// afterwards.
bool CreateFolderInAppData(const char* path);

// Opens a document, a folder or a web page with the user's application (xdg-open), without a
// shell and without waiting for it. Only two kinds of target are opened, so that text from
// files or users cannot steer the launcher:
// - an existing file or folder that lies, symbolic links resolved, inside a document folder;
// - an "https://" address made of plain URL characters.
// True when the launcher was started.
bool OpenDocument(const char* file);

// Document folders: the data folder beside this module (its folder, then its file name without
// extension followed by " data") and those added here.
void AddDocumentFolder(const char* folder);

// The program OpenDocument starts, looked up on PATH when it has no '/'; null or "" restores
// "xdg-open". Lets tests put a harmless stand-in in its place.
void SetDocumentLauncher(const char* program);

} // namespace System
} // namespace Zentu
