/*
 * Collects the settings of a file dialog and translates them into the system's OPENFILENAMEA
 * structure when shown. The owner overloads all end in the one taking a window handle, which fills
 * the structure and lets the derived class choose between the open and save call. The chosen path
 * is returned as a copy, and the reason for a failure stays in m_error.
 */
#include "Zentu/GUI/FileDialog.h"

#include "Zentu/CoreUtilities/FilePath.h"
#include "Zentu/GUI/GUIObject.h"
#include "Zentu/GUI/WindowInterface.h"

#include "Platform/Win32/CommonDialogs.h"

#include <cstring>

namespace Zentu {
namespace GUI {
namespace Dialogs {

namespace {

// The structure as the system first defined it, without its trailing reserved fields.
constexpr DWORD kDialogStructSize = 76;

void AppendWithNul(std::vector<char>& buffer, Core::CCharString const& text)
{
  buffer.insert(buffer.end(), text.GetString(), text.GetString() + text.GetLength());
  buffer.push_back('\0');
}

} // namespace

void CFileDialog::AddFilter(char const* description, char const* extension)
{
  CFilter filter{description, "*."};
  // An extension of "txt" becomes the pattern "*.txt", so callers pass it without the dot.
  filter.pattern.Append(extension);
  m_filters.push_back(std::move(filter));
}

void CFileDialog::SetTitle(char const* title)
{
  m_title = title;
  // The flag tells a null title from an empty one: only null leaves lpstrTitle unset.
  m_useTitle = title != nullptr;
}

void CFileDialog::SetFileName(char const* path)
{
  m_fileName = path;
  CoreUtilities::NormalizePath(m_fileName);
}

// Builds the system's filter list: description and pattern alternate, each ended by a NUL, and an
// empty string closes the list. One filter "Text" with "txt" gives Text, NUL, *.txt, NUL, followed
// by the two closing NULs.
std::vector<char> CFileDialog::FilterBuffer() const
{
  std::vector<char> buffer;
  for (CFilter const& filter : m_filters)
  {
    AppendWithNul(buffer, filter.description);
    AppendWithNul(buffer, filter.pattern);
  }
  buffer.push_back('\0');
  buffer.push_back('\0');
  return buffer;
}

bool CFileDialog::Show(IWidget const* owner, char*& result)
{
  return Show(owner != nullptr ? owner->GetHandle() : nullptr, result);
}

bool CFileDialog::Show(IWindow const* owner, char*& result)
{
  return Show(owner != nullptr ? owner->GetHandle() : nullptr, result);
}

bool CFileDialog::Show(HWND owner, char*& result)
{
  result = nullptr;
  char file[kPathBufferSize] = {};
  char fileTitle[kPathBufferSize] = {};

  OPENFILENAMEA dialog{};
  dialog.lStructSize = kDialogStructSize;
  dialog.hwndOwner = owner;
  dialog.lpstrFile = file;
  dialog.nMaxFile = kPathBufferSize;
  dialog.lpstrFileTitle = fileTitle;
  dialog.nMaxFileTitle = kPathBufferSize;
  // The system counts filters from 1, so the stored index 0 selects the first one.
  dialog.nFilterIndex = static_cast<DWORD>(m_filterIndex + 1);
  if (m_defaultExtension.GetLength() > 0)
    dialog.lpstrDefExt = m_defaultExtension.GetString();
  if (m_initialDirectory.GetLength() > 0)
    dialog.lpstrInitialDir = m_initialDirectory.GetString();
  if (m_useTitle)
    dialog.lpstrTitle = m_title.GetString();
  if (!m_showReadOnly)
    dialog.Flags |= OFN_HIDEREADONLY;
  if (!m_addToRecent)
    dialog.Flags |= OFN_DONTADDTORECENT;
  if (m_fileMustExist)
    dialog.Flags |= OFN_FILEMUSTEXIST;
  // A longer name is cut so that the buffer always ends with its NUL.
  if (m_fileName.GetLength() > 0)
    std::strncpy(file, m_fileName.GetString(), kPathBufferSize - 1);

  // Declared outside the block because lpstrFilter points into it until the dialog returns.
  std::vector<char> filter;
  if (!m_filters.empty())
  {
    filter = FilterBuffer();
    dialog.lpstrFilter = filter.data();
  }

  m_error = 0;
  if (RunSystemDialog(&dialog) == 0)
  {
    // Zero means the dialog was cancelled. The code is fetched at once, before another common
    // dialog call can replace it.
    m_error = CommDlgExtendedError();
    return false;
  }
  file[kPathBufferSize - 1] = '\0';
  // The path sits in a local buffer, so the caller gets its own copy.
  result = Core::CCharString(file).Duplicate();
  return true;
}

BOOL CFileOpenDialog::RunSystemDialog(OPENFILENAMEA* dialog)
{
  return GetOpenFileNameA(dialog);
}

BOOL CFileSaveDialog::RunSystemDialog(OPENFILENAMEA* dialog)
{
  return GetSaveFileNameA(dialog);
}

} // namespace Dialogs
} // namespace GUI
} // namespace Zentu
