#pragma once
// The open and save file dialogs on screen, made of the stand-in's own controls: the folder,
// its sub-folders and the files that pass the filter, a file name box, OK and Cancel.

#include "Platform/Win32/User32.h"

#include <string>
#include <vector>

namespace Win32StandIn {

struct CFileFilter
{
  std::string description;
  std::string patterns; // "*.xml", several separated by ';'
};

struct CFileDialogRequest
{
  bool save = false;
  HWND owner = nullptr;
  std::string title;
  std::vector<CFileFilter> filters;
  size_t filter = 0; // the one in use
  std::string initialDirectory;
  std::string file; // the name (or path) to start with
  std::string defaultExtension;
  bool fileMustExist = false;
};

// Modal; answers the chosen path, empty when cancelled. Only the person moves between folders;
// a save over an existing file asks first, an open of a missing one (when it must exist) says so.
// It starts in the folder of a path given with the name, else the request's folder, else the
// folder the same kind of file (the same filters) was last chosen in, else home.
//
// The list: the wheel and its scroll bar scroll it; once clicked (or reached by Tab) it has the
// keys: letters find the entry that begins with them, Backspace goes to the parent folder,
// Return opens the highlighted folder or file. The name box shows what OK takes: opening, a name
// typed there is completed to the first entry that begins with it (the added part selected, so
// typing on replaces it and Delete drops it); saving, the typed name stands and highlights only
// the entry it names. Return in the name box, or OK, opens a folder the person highlighted in the
// list since typing, else follows the name: a file or folder, relative to the folder shown or
// absolute, "~" for home.
std::string FileDialogOnScreen(CFileDialogRequest const& request);

// Forgets the folders last used (between tests).
void ForgetFileDialogFolders();

} // namespace Win32StandIn
