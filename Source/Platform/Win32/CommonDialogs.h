#pragma once
// comdlg32 of the stand-in: the open and save file dialogs. With a person at the screen
// (IsScreenLiveHere) each is a window of the stand-in's own controls; headless, each answers at
// once from a queue the tests fill (a chosen path, or a cancellation with an optional error
// code). Both record what they were asked to show. With an empty queue nobody can answer: the
// dialog fails as one that could not be shown (CDERR_DIALOGFAILURE), which is no cancellation.

#include "Platform/Win32/User32.h"

#include <string>
#include <vector>

typedef UINT_PTR(CALLBACK* LPOFNHOOKPROC)(HWND, UINT, WPARAM, LPARAM);

struct OPENFILENAMEA
{
  DWORD lStructSize;
  HWND hwndOwner;
  HINSTANCE hInstance;
  char const* lpstrFilter;
  char* lpstrCustomFilter;
  DWORD nMaxCustFilter;
  DWORD nFilterIndex;
  char* lpstrFile;
  DWORD nMaxFile;
  char* lpstrFileTitle;
  DWORD nMaxFileTitle;
  char const* lpstrInitialDir;
  char const* lpstrTitle;
  DWORD Flags;
  WORD nFileOffset;
  WORD nFileExtension;
  char const* lpstrDefExt;
  LPARAM lCustData;
  LPOFNHOOKPROC lpfnHook;
  char const* lpTemplateName;
  void* pvReserved;
  DWORD dwReserved;
  DWORD FlagsEx;
};

constexpr DWORD OFN_HIDEREADONLY = 0x00000004;
constexpr DWORD OFN_FILEMUSTEXIST = 0x00001000;
constexpr DWORD OFN_DONTADDTORECENT = 0x02000000;

// CommDlgExtendedError codes
constexpr DWORD CDERR_DIALOGFAILURE = 0xFFFF;
constexpr DWORD CDERR_STRUCTSIZE = 0x0001;
constexpr DWORD CDERR_INITIALIZATION = 0x0002;
constexpr DWORD FNERR_BUFFERTOOSMALL = 0x3003;

// Non-zero when a file was chosen: lpstrFile then holds its path and lpstrFileTitle (when
// given) its name, nFilterIndex the filter in use. A path that does not fit nMaxFile with its
// NUL is refused (0, FNERR_BUFFERTOOSMALL).
BOOL GetOpenFileNameA(OPENFILENAMEA* dialog);
BOOL GetSaveFileNameA(OPENFILENAMEA* dialog);
// The error of the calling thread's last dialog, 0 after a choice or a plain cancellation.
DWORD CommDlgExtendedError();

namespace Win32StandIn {

struct CFileDialogRecord
{
  bool save = false;
  HWND owner = nullptr;
  // The filter buffer up to and including its closing pair of NULs ("" without one).
  std::string filter;
  DWORD filterIndex = 0;
  std::string file; // the name the dialog opened with
  DWORD maxFile = 0;
  std::string initialDirectory;
  std::string title;
  bool hasTitle = false;
  std::string defaultExtension;
  DWORD flags = 0;
};

// The answer of the next file dialog: the chosen path (filterIndex 0 keeps the caller's).
void QueueFileDialogChoice(std::string const& path, DWORD filterIndex = 0);
// The next file dialog is cancelled; a non-zero error is what CommDlgExtendedError then answers.
void QueueFileDialogCancel(DWORD error = 0);
// The file dialogs shown since the last call.
std::vector<CFileDialogRecord> TakeFileDialogs();
// Forgets queued answers, records and the folders last used (between tests).
void ResetFileDialogs();

} // namespace Win32StandIn
