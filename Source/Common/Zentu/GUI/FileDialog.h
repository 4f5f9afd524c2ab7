#pragma once
// Open and save file dialogs over the system common dialogs. A dialog object is built,
// configured and shown once per use.

#include "Zentu/Core/CharString.h"

#include "Platform/Win32/Types.h"

#include <cstdint>
#include <vector>

struct OPENFILENAMEA;

namespace Zentu {
namespace GUI {

class IWidget;
class IWindow;

namespace Dialogs {

// GUI thread only; the system dialog runs its own modal loop.
class CFileDialog
{
public:
  // The buffers handed to the system dialog, terminating NUL included.
  static constexpr int kPathBufferSize = 520;

  CFileDialog() = default;
  virtual ~CFileDialog() = default;
  CFileDialog(CFileDialog const&) = delete;
  CFileDialog& operator=(CFileDialog const&) = delete;

  // Appends {description, "*." + extension}.
  void AddFilter(char const* description, char const* extension);
  // Null empties the title and shows the system's own.
  void SetTitle(char const* title);
  // Stored normalised; null empties it.
  void SetFileName(char const* path);
  void SetDefaultExtension(char const* extension) { m_defaultExtension = extension; }
  void SetFilterIndex(int32_t index) { m_filterIndex = index; } // 0-based
  void SetInitialDirectory(char const* directory) { m_initialDirectory = directory; }
  void SetAddToRecent(bool add) { m_addToRecent = add; }
  void SetShowReadOnly(bool show) { m_showReadOnly = show; }
  void SetFileMustExist(bool mustExist) { m_fileMustExist = mustExist; }

  // True when a file was chosen: result then receives its path (new[], the caller's);
  // otherwise result is null. A null owner gives a dialog without owner.
  bool Show(HWND owner, char*& result);
  bool Show(IWidget const* owner, char*& result);
  bool Show(IWindow const* owner, char*& result);
  // The system's error of the last Show (CommDlgExtendedError): 0 after a choice or when the
  // person cancelled; otherwise the dialog could not be shown or answered.
  DWORD GetError() const { return m_error; }

protected:
  // Non-zero when a file was chosen.
  virtual BOOL RunSystemDialog(OPENFILENAMEA* dialog) = 0;

private:
  struct CFilter
  {
    Core::CCharString description;
    Core::CCharString pattern;
  };

  std::vector<char> FilterBuffer() const;

  int32_t m_filterIndex = 0;
  Core::CCharString m_initialDirectory;
  Core::CCharString m_fileName;
  Core::CCharString m_title;
  Core::CCharString m_defaultExtension;
  bool m_useTitle = false;
  bool m_addToRecent = true;
  bool m_showReadOnly = false;
  bool m_fileMustExist = true;
  DWORD m_error = 0;
  std::vector<CFilter> m_filters;
};

class CFileOpenDialog : public CFileDialog
{
protected:
  BOOL RunSystemDialog(OPENFILENAMEA* dialog) override;
};

class CFileSaveDialog : public CFileDialog
{
protected:
  BOOL RunSystemDialog(OPENFILENAMEA* dialog) override;
};

} // namespace Dialogs
} // namespace GUI
} // namespace Zentu
