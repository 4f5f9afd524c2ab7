#include "Platform/Win32/FileDialogWindow.h"

#include "Platform/Win32/ModalLoop.h"
#include "Platform/Win32/ModalWindow.h"
#include "Platform/Win32/User32Controls.h"
#include "Platform/Win32/User32Input.h"

#include <fnmatch.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace Win32StandIn {

namespace {

namespace fs = std::filesystem;

constexpr int kWidth = 460;
constexpr int kHeight = 330;
constexpr int kMargin = 10;
constexpr int kRowHeight = 16;
constexpr RECT kList{kMargin, 30, kWidth - kMargin, 230};
constexpr int kNameId = 100;

struct CEntry
{
  std::string name;
  bool folder = false;
};

bool Matches(std::string const& name, std::string const& patterns)
{
  if (patterns.empty())
    return true;
  size_t start = 0;
  while (start <= patterns.size())
  {
    size_t const end = std::min(patterns.find(';', start), patterns.size());
    std::string const pattern = patterns.substr(start, end - start);
    if (!pattern.empty() && fnmatch(pattern.c_str(), name.c_str(), 0) == 0)
      return true;
    start = end + 1;
  }
  return false;
}

// The caller's names may use either separator.
std::string Slashed(std::string text)
{
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

class CFileDialogWindow final : public CModalWindow
{
public:
  explicit CFileDialogWindow(CFileDialogRequest const& request) : CModalWindow(IDCANCEL), m_request(request) {}

  std::string Show()
  {
    std::string const title = !m_request.title.empty() ? m_request.title : m_request.save ? "Save As" : "Open";
    if (!Create(m_request.owner, title.c_str(), SIZE{kWidth, kHeight}))
      return std::string();
    fs::path const start = Slashed(m_request.file);
    m_name = AddChild("EDIT", start.filename().string().c_str(), WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, kNameId,
                      RECT{80, 240, kWidth - kMargin, 262});
    int const buttonsTop = kHeight - kMargin - 23;
    AddButton(m_request.save ? "Save" : "Open", IDOK, RECT{kWidth - 170, buttonsTop, kWidth - 95, buttonsTop + 23},
              true);
    AddButton("Cancel", IDCANCEL, RECT{kWidth - 85, buttonsTop, kWidth - kMargin, buttonsTop + 23}, false);
    Enter(StartFolder(start));
    SendMessageA(m_name, EM_SETSEL, 0, -1);
    return Run(m_name) == IDOK ? m_chosen : std::string();
  }

private:
  fs::path StartFolder(fs::path const& start) const
  {
    std::error_code error;
    for (fs::path const& candidate : {fs::path(Slashed(m_request.initialDirectory)), start.parent_path()})
      if (!candidate.empty() && fs::is_directory(candidate, error))
        return fs::absolute(candidate, error);
    return fs::current_path(error);
  }

  std::string Patterns() const
  {
    return m_request.filter < m_request.filters.size() ? m_request.filters[m_request.filter].patterns : std::string();
  }

  void Enter(fs::path const& folder)
  {
    std::error_code error;
    m_folder = fs::absolute(folder, error).lexically_normal();
    if (m_folder.has_filename() == false && m_folder != m_folder.root_path())
      m_folder = m_folder.parent_path();
    m_entries.clear();
    if (m_folder != m_folder.root_path())
      m_entries.push_back(CEntry{"..", true});
    std::vector<CEntry> folders;
    std::vector<CEntry> files;
    std::string const patterns = Patterns();
    for (fs::directory_iterator it(m_folder, error), end; !error && it != end; it.increment(error))
    {
      std::string const name = it->path().filename().string();
      if (name.empty() || name[0] == '.')
        continue;
      std::error_code kindError;
      if (it->is_directory(kindError))
        folders.push_back(CEntry{name, true});
      else if (Matches(name, patterns))
        files.push_back(CEntry{name, false});
    }
    auto const byName = [](CEntry const& a, CEntry const& b) { return a.name < b.name; };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    m_entries.insert(m_entries.end(), folders.begin(), folders.end());
    m_entries.insert(m_entries.end(), files.begin(), files.end());
    m_selected = -1;
    m_top = 0;
    InvalidateRect(Window(), nullptr, TRUE);
  }

  static int VisibleRows() { return (kList.bottom - kList.top - 4) / kRowHeight; }

  void Select(int index)
  {
    if (m_entries.empty())
      return;
    m_selected = std::clamp(index, 0, static_cast<int>(m_entries.size()) - 1);
    if (m_selected < m_top)
      m_top = m_selected;
    else if (m_selected >= m_top + VisibleRows())
      m_top = m_selected - VisibleRows() + 1;
    CEntry const& entry = m_entries[static_cast<size_t>(m_selected)];
    if (!entry.folder)
      SetWindowTextA(m_name, entry.name.c_str());
    InvalidateRect(Window(), &kList, FALSE);
  }

  // A double click or Return on an entry.
  void Open(int index)
  {
    CEntry const entry = m_entries[static_cast<size_t>(index)];
    if (entry.folder)
    {
      Enter(entry.name == ".." ? m_folder.parent_path() : m_folder / entry.name);
      return;
    }
    SetWindowTextA(m_name, entry.name.c_str());
    Accept();
  }

  std::string NameText() const
  {
    char text[1024] = {};
    GetWindowTextA(m_name, text, sizeof(text));
    return text;
  }

  bool Ask(std::string const& text, UINT type) const
  {
    std::string const title = !m_request.title.empty() ? m_request.title : m_request.save ? "Save As" : "Open";
    int const answer = MessageBoxA(Window(), text.c_str(), title.c_str(), type);
    return answer == IDYES || answer == IDOK;
  }

  void Accept()
  {
    std::string const name = Slashed(NameText());
    if (name.empty())
    {
      if (m_selected >= 0 && m_entries[static_cast<size_t>(m_selected)].folder)
        Open(m_selected);
      return;
    }
    fs::path target = fs::path(name).is_absolute() ? fs::path(name) : m_folder / name;
    std::error_code error;
    if (fs::is_directory(target, error))
    {
      Enter(target);
      SetWindowTextA(m_name, "");
      return;
    }
    if (m_request.save && !target.has_extension() && !m_request.defaultExtension.empty())
      target += "." + m_request.defaultExtension;
    bool const exists = fs::exists(target, error);
    if (!m_request.save && m_request.fileMustExist && !exists)
    {
      Ask(target.filename().string() + "\nFile not found.\nCheck the file name and try again.", MB_OK | MB_ICONWARNING);
      return;
    }
    if (m_request.save && exists &&
        !Ask(target.filename().string() + " already exists.\nDo you want to replace it?", MB_YESNO | MB_ICONWARNING))
      return;
    m_chosen = target.lexically_normal().string();
    End(IDOK);
  }

  void Command(int id, int code) override
  {
    if (id == IDOK && code == BN_CLICKED)
      Accept();
    else if (id != kNameId)
      CModalWindow::Command(id, code);
  }

  bool Key(int key) override
  {
    int const page = VisibleRows() - 1;
    switch (key)
    {
    case VK_UP:
    case VK_DOWN:
      Select(m_selected < 0 ? 0 : m_selected + (key == VK_UP ? -1 : 1));
      return true;
    case VK_PRIOR:
    case VK_NEXT:
      Select(m_selected + (key == VK_PRIOR ? -page : page));
      return true;
    case VK_RETURN:
      if (GetFocus() != m_name)
        return false; // a button's own Return
      // Return on a chosen folder opens it; otherwise the name box decides.
      if (m_selected >= 0 && m_entries[static_cast<size_t>(m_selected)].folder && NameText().empty())
        Open(m_selected);
      else
        Accept();
      return true;
    default:
      return false;
    }
  }

  void Click(POINT point, bool doubleClick) override
  {
    if (point.x < kList.left || point.x >= kList.right || point.y < kList.top + 2 || point.y >= kList.bottom - 2)
      return;
    int const index = m_top + (point.y - kList.top - 2) / kRowHeight;
    if (index >= static_cast<int>(m_entries.size()))
      return;
    Select(index);
    if (doubleClick)
      Open(index);
  }

  void Paint(HDC dc, RECT const&) override
  {
    std::string const folder = "Look in: " + m_folder.string();
    RECT line{kMargin, 8, kWidth - kMargin, 26};
    DrawTextA(dc, folder.c_str(), -1, &line, DT_LEFT | DT_SINGLELINE);
    RECT const list = kList;
    FillRect(dc, &list, GetSysColorBrush(COLOR_WINDOW));
    int const rows = std::min<int>(VisibleRows(), static_cast<int>(m_entries.size()) - m_top);
    for (int row = 0; row < rows; ++row)
    {
      int const index = m_top + row;
      CEntry const& entry = m_entries[static_cast<size_t>(index)];
      RECT cell{kList.left + 2, kList.top + 2 + row * kRowHeight, kList.right - 2,
                kList.top + 2 + (row + 1) * kRowHeight};
      bool const selected = index == m_selected;
      if (selected)
        FillRect(dc, &cell, GetSysColorBrush(COLOR_HIGHLIGHT));
      SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
      std::string const text = entry.folder ? "[" + entry.name + "]" : entry.name;
      cell.left += 4;
      DrawTextA(dc, text.c_str(), -1, &cell, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    }
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    RECT label{kMargin, 243, 80, 262};
    DrawTextA(dc, "File name:", -1, &label, DT_LEFT | DT_SINGLELINE);
    if (m_request.filter < m_request.filters.size())
    {
      std::string const type = "Files of type: " + m_request.filters[m_request.filter].description;
      RECT typeLine{kMargin, 270, kWidth - kMargin, 288};
      DrawTextA(dc, type.c_str(), -1, &typeLine, DT_LEFT | DT_SINGLELINE);
    }
  }

  CFileDialogRequest m_request;
  HWND m_name = nullptr;
  fs::path m_folder;
  std::vector<CEntry> m_entries;
  int m_selected = -1;
  int m_top = 0;
  std::string m_chosen;
};

} // namespace

std::string FileDialogOnScreen(CFileDialogRequest const& request)
{
  CFileDialogWindow dialog(request);
  return dialog.Show();
}

} // namespace Win32StandIn
