/*
 * Runs a modal Open or Save dialog and returns the chosen path, or an empty string when it is
 * cancelled or cannot be created. One object keeps the folder being shown, its entries, the
 * highlight and the name box in step; the list is painted and hit-tested by hand on the dialog's
 * own window, while the name box and buttons are child windows. Entering a folder rebuilds the
 * list, and the list, the name box and the OK button lead either into another folder or to one
 * check that ends the dialog. The folder of each accepted file is remembered in a map behind a
 * mutex and offered next time.
 */
#include "Platform/Win32/FileDialogWindow.h"

#include "Platform/Win32/ModalLoop.h"
#include "Platform/Win32/ModalWindow.h"
#include "Platform/Win32/SystemControls.h"
#include "Platform/Win32/User32Controls.h"
#include "Platform/Win32/User32Input.h"

#include <fnmatch.h>
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

namespace Win32StandIn {

namespace {

namespace fs = std::filesystem;
using TClock = std::chrono::steady_clock;

constexpr int kWidth = 460;
constexpr int kHeight = 330;
constexpr int kMargin = 10;
constexpr int kRowHeight = 16;
constexpr int kBarWidth = 16;
// The list in client coordinates, 440 by 200 pixels. Painting, hit tests and the scroll arithmetic
// derive from it; the name box and the labels below have fixed coordinates of their own and must
// be moved separately.
constexpr RECT kList{kMargin, 30, kWidth - kMargin, 230};
constexpr int kNameId = 100;
constexpr int kWheelRows = 3;
// Letters typed within this time of each other make one prefix to look for.
constexpr std::chrono::milliseconds kTypeAheadPause(1000);

struct CEntry
{
  std::string name;
  bool folder = false;
};

// The patterns are separated by semicolons and tried in turn, with case counting. For
// "*.bmp;*.png" the first pass takes 0 to 5, the second starts at 6, finds no further semicolon
// and takes the rest, and start then becomes 12, past the size of 11, which ends the loop. No
// patterns at all let every name through.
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

fs::path Home()
{
  char const* const home = std::getenv("HOME");
  return home != nullptr && home[0] != '\0' ? fs::path(home) : fs::path();
}

// "~" and "~/..." name the home folder.
fs::path Expanded(std::string const& typed)
{
  if (typed == "~" || typed.rfind("~/", 0) == 0)
  {
    // "~/pics" becomes the home folder joined with "pics"; "~" and "~/" have nothing to join. With
    // no HOME set the text stays as typed, and so does "~name".
    fs::path const home = Home();
    if (!home.empty())
      return typed.size() <= 2 ? home : home / typed.substr(2);
  }
  return fs::path(typed);
}

// The folder each kind of file (its filters) was last opened or saved in, for this process.
std::mutex g_lastFoldersLock;
// Read and written only under the lock above. The map is allocated and never deleted, so no
// destructor at exit can take it away from a late caller.
std::map<std::string, fs::path>& g_lastFolders = *new std::map<std::string, fs::path>;

// The key is the patterns of all the filters in order, such as "*.bmp;*.png|*|". Descriptions and
// the filter in use play no part, so an Open and a Save dialog with equal patterns share one
// remembered folder.
std::string KindOf(CFileDialogRequest const& request)
{
  std::string kind;
  for (CFileFilter const& filter : request.filters)
    kind += filter.patterns + "|";
  return kind;
}

bool IsFolder(fs::path const& path)
{
  // The overload with an error code answers false for a path that cannot be examined, where the
  // other one would throw.
  std::error_code error;
  return !path.empty() && fs::is_directory(path, error);
}

// The list of the folder's entries, its scroll bar and the type-ahead through it.
struct CListView
{
  std::vector<CEntry> entries;
  // Either -1 for no highlight or a valid index into entries; code that refills entries has to
  // reset it. Likewise top stays within 0 and LastTop().
  int selected = -1;
  int top = 0;
  std::string typed;
  TClock::time_point lastTyped;

  // Whole rows only: 200 less 2 pixels at the top and bottom is 196, which holds 12 rows of 16.
  // Rows() insets by the same 2 pixels, so the two must change together.
  static int VisibleRows() { return (kList.bottom - kList.top - 4) / kRowHeight; }
  int Count() const { return static_cast<int>(entries.size()); }
  bool HasBar() const { return Count() > VisibleRows(); }
  int LastTop() const { return std::max(0, Count() - VisibleRows()); }

  RECT Bar() const { return RECT{kList.right - 1 - kBarWidth, kList.top + 1, kList.right - 1, kList.bottom - 1}; }
  RECT UpArrow() const
  {
    RECT const bar = Bar();
    return RECT{bar.left, bar.top, bar.right, bar.top + kBarWidth};
  }
  RECT DownArrow() const
  {
    RECT const bar = Bar();
    return RECT{bar.left, bar.bottom - kBarWidth, bar.right, bar.bottom};
  }
  // The track between the arrows and the thumb on it.
  RECT Track() const { return RECT{Bar().left, UpArrow().bottom, Bar().right, DownArrow().top}; }
  RECT Thumb() const
  {
    RECT const track = Track();
    int const length = track.bottom - track.top;
    // The thumb takes the share of the track that the visible rows take of the list, but at least
    // 8 pixels so it can still be gripped. The track is 166 pixels long, so 24 entries give 166 *
    // 12 / 24 = 83.
    int const size = std::max(kBarWidth / 2, length * VisibleRows() / std::max(1, Count()));
    // The travel left beside the thumb is spread over the possible top rows. With 24 entries and
    // top at 6 the offset is 83 * 6 / 12 = 41. A list that fits has LastTop() 0 and must not reach
    // the division.
    int const offset = LastTop() == 0 ? 0 : (length - size) * top / LastTop();
    return RECT{track.left, track.top + offset, track.right, track.top + offset + size};
  }
  // The top row for a thumb whose top edge is at y.
  int TopForThumbAt(int y) const
  {
    RECT const track = Track();
    RECT const thumb = Thumb();
    int const room = (track.bottom - track.top) - (thumb.bottom - thumb.top);
    if (room <= 0)
      return 0;
    // The inverse of Thumb(), rounded to the nearest row by adding half the room. In the example
    // of 24 entries a thumb 41 pixels down gives (41 * 12 + 41) / 83 = 6, the row it was drawn
    // for. The clamp holds the thumb when the pointer is dragged past an end.
    return std::clamp(((y - track.top) * LastTop() + room / 2) / room, 0, LastTop());
  }

  RECT Rows() const
  {
    return RECT{kList.left + 2, kList.top + 2, HasBar() ? Bar().left : kList.right - 2, kList.bottom - 2};
  }
  int RowAt(POINT point) const
  {
    RECT const rows = Rows();
    if (point.x < rows.left || point.x >= rows.right || point.y < rows.top || point.y >= rows.bottom)
      return -1;
    // With top at 5, a click at y = 80 lies 48 pixels below the first row, which starts at 32, so
    // it hits row 3 and entry 8. Empty space under a short list answers -1.
    int const index = top + (point.y - rows.top) / kRowHeight;
    return index < Count() ? index : -1;
  }

  void ScrollTo(int row) { top = std::clamp(row, 0, LastTop()); }
  void Show(int index)
  {
    // Scrolls no further than needed: from top 0, entry 15 gives top 4, which makes it the last of
    // the 12 rows.
    if (index < top)
      top = index;
    else if (index >= top + VisibleRows())
      top = index - VisibleRows() + 1;
    ScrollTo(top);
  }

  // The first entry from start on (round the end) whose name begins with prefix, any case.
  int Find(std::string const& prefix, int start) const
  {
    // An empty list never enters the loop, which also keeps the remainder below from dividing by
    // zero. A start of -1 counts as 0, and one past the last entry wraps to the first.
    for (int step = 0; step < Count(); ++step)
    {
      int const index = (std::max(0, start) + step) % Count();
      std::string const& name = entries[static_cast<size_t>(index)].name;
      if (name != ".." && strncasecmp(name.c_str(), prefix.c_str(), prefix.size()) == 0)
        return index;
    }
    return -1;
  }
  // Whether the entry is the one the name names (any case).
  bool Names(int index, std::string const& name) const
  {
    return strcasecmp(entries[static_cast<size_t>(index)].name.c_str(), name.c_str()) == 0;
  }
  // The entry the name names, with or without the extension given; -1 for none.
  int Named(std::string const& name, std::string const& extension) const
  {
    // With the extension "bmp", "photo" finds "photo" as well as "photo.bmp", whichever comes
    // first in the list. This mirrors the extension that Accept adds when saving.
    for (int index = 0; index < Count(); ++index)
      if (Names(index, name) || (!extension.empty() && Names(index, name + "." + extension)))
        return index;
    return -1;
  }
  // A letter typed into the list: the prefix grows while the letters come quickly; one letter
  // typed again steps through the entries that begin with it.
  int TypeAhead(char letter)
  {
    TClock::time_point const now = TClock::now();
    if (now - lastTyped > kTypeAheadPause)
      typed.clear();
    lastTyped = now;
    typed += letter;
    // A run of one letter is a request for the next entry, so "b" typed twice quickly searches for
    // "b" from below the highlight and not for "bb".
    bool const repeated = typed.size() > 1 && typed.find_first_not_of(letter) == std::string::npos;
    if (repeated)
      return Find(std::string(1, letter), selected + 1);
    // A first letter starts below the highlight so that it moves on. Longer prefixes start at the
    // highlight itself: after "b" has found "bar", adding "a" may stay there.
    return Find(typed, typed.size() == 1 ? selected + 1 : selected);
  }
};

void FillArrow(HDC dc, RECT const& box, bool up)
{
  int const centreX = (box.left + box.right) / 2;
  int const centreY = (box.top + box.bottom) / 2;
  for (int row = 0; row < 4; ++row)
  {
    // Four lines of width 1, 3, 5 and 7 make the triangle. Pointing up, they run downwards from
    // the tip; pointing down, they run upwards from it.
    int const y = up ? centreY - 2 + row : centreY + 1 - row;
    RECT const line{centreX - row, y, centreX + row + 1, y + 1};
    FillRect(dc, &line, GetSysColorBrush(COLOR_BTNTEXT));
  }
}

class CFileDialogWindow final : public CModalWindow
{
public:
  explicit CFileDialogWindow(CFileDialogRequest const& request) : CModalWindow(IDCANCEL), m_request(request) {}

  std::string Show()
  {
    if (!Create(m_request.owner, Title().c_str(), SIZE{kWidth, kHeight}))
      return std::string();
    // The suggested file is split here: for "shots\a.bmp" the box gets "a.bmp" and "shots" is the
    // first folder StartFolder tries.
    fs::path const start = Slashed(m_request.file);
    m_name = AddChild("EDIT", start.filename().string().c_str(), WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, kNameId,
                      RECT{80, 240, kWidth - kMargin, 262});
    m_typedName = NameText();
    int const buttonsTop = kHeight - kMargin - 23;
    m_ok = AddButton(m_request.save ? "Save" : "Open", IDOK,
                     RECT{kWidth - 170, buttonsTop, kWidth - 95, buttonsTop + 23}, true);
    m_cancel = AddButton("Cancel", IDCANCEL, RECT{kWidth - 85, buttonsTop, kWidth - kMargin, buttonsTop + 23}, false);
    Enter(StartFolder(start));
    // An end of -1 means the end of the text, so the whole suggested name is selected and the
    // first key typed replaces it.
    SendMessageA(m_name, EM_SETSEL, 0, -1);
    if (Run(m_name) != IDOK)
      return std::string();
    // Only an accepted file is remembered; browsing to a folder and then cancelling leaves the map
    // as it was.
    std::lock_guard<std::mutex> guard(g_lastFoldersLock);
    g_lastFolders[KindOf(m_request)] = fs::path(m_chosen).parent_path();
    return m_chosen;
  }

private:
  std::string Title() const
  {
    return !m_request.title.empty() ? m_request.title : m_request.save ? "Save As" : "Open";
  }

  fs::path StartFolder(fs::path const& start) const
  {
    fs::path last;
    {
      // The lock is held just for the lookup, not while the folders are tried on disk.
      std::lock_guard<std::mutex> guard(g_lastFoldersLock);
      auto const found = g_lastFolders.find(KindOf(m_request));
      if (found != g_lastFolders.end())
        last = found->second;
    }
    std::error_code error;
    // The first one that exists wins: the suggested file's folder, the caller's initial directory,
    // the remembered folder, then home. Empty paths fail IsFolder and are passed over.
    for (fs::path const& candidate :
         {start.parent_path(), fs::path(Slashed(m_request.initialDirectory)), last, Home()})
      if (IsFolder(candidate))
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
    fs::path const previous = m_folder;
    m_folder = fs::absolute(folder, error).lexically_normal();
    // A trailing slash would make the last component empty: the parent of "/a/b/" is "/a/b", so
    // GoUp would stay where it is. Dropping the slash also gives the highlight step below a real
    // name to look for. The root keeps its slash.
    if (m_folder.has_filename() == false && m_folder != m_folder.root_path())
      m_folder = m_folder.parent_path();
    std::vector<CEntry>& entries = m_list.entries;
    entries.clear();
    if (m_folder != m_folder.root_path())
      entries.push_back(CEntry{"..", true});
    std::vector<CEntry> folders;
    std::vector<CEntry> files;
    std::string const patterns = Patterns();
    // An error ends the walk and keeps what was read so far, so a folder that cannot be read shows
    // just "..". Names that begin with a dot are left out, and the patterns apply to files but not
    // to folders.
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
    // Compares bytes, so capitals come before small letters: "Zoo" stands ahead of "apple".
    auto const byName = [](CEntry const& a, CEntry const& b) { return a.name < b.name; };
    std::sort(folders.begin(), folders.end(), byName);
    std::sort(files.begin(), files.end(), byName);
    entries.insert(entries.end(), folders.begin(), folders.end());
    entries.insert(entries.end(), files.begin(), files.end());
    m_list.selected = -1;
    m_list.top = 0;
    m_list.typed.clear();
    m_listChosen = false;
    // Coming up from a folder, the highlight stays on it.
    if (previous.parent_path() == m_folder && previous.has_filename())
    {
      // Going from "/a/b" to "/a" looks for the folder entry "b". It is selected as not chosen by
      // the person, so Return in a filled name box still takes the name and does not go back down.
      auto const cameFrom = std::find_if(entries.begin(), entries.end(), [&](CEntry const& entry) {
        return entry.folder && entry.name == previous.filename().string();
      });
      if (cameFrom != entries.end())
        Select(static_cast<int>(cameFrom - entries.begin()), false);
    }
    InvalidateRect(Window(), nullptr, TRUE);
  }

  void GoUp()
  {
    if (m_folder != m_folder.root_path())
      Enter(m_folder.parent_path());
  }

  // The list has no window of its own: it has the focus when the dialog window itself does.
  bool ListHasFocus() const { return GetFocus() == Window(); }

  // Highlights the entry; a file's name goes to the name box when the person chose it.
  void Select(int index, bool chosen)
  {
    if (m_list.entries.empty())
      return;
    // Callers may step past either end, since the clamp stops at the first or last entry. PageUp
    // with nothing highlighted passes -12 and lands on 0.
    m_list.selected = std::clamp(index, 0, m_list.Count() - 1);
    m_list.Show(m_list.selected);
    CEntry const& entry = m_list.entries[static_cast<size_t>(m_list.selected)];
    if (chosen)
    {
      m_listChosen = true;
      if (!entry.folder)
        SetName(entry.name);
    }
    InvalidateRect(Window(), &kList, FALSE);
  }

  // A double click or Return on an entry.
  void Open(int index)
  {
    // A copy, because Enter clears the list that holds the entry while its name is still needed.
    CEntry const entry = m_list.entries[static_cast<size_t>(index)];
    if (entry.folder)
    {
      if (entry.name == "..")
        GoUp();
      else
        Enter(m_folder / entry.name);
      return;
    }
    SetName(entry.name);
    Accept();
  }

  void SetName(std::string const& text)
  {
    // The edit box reports EN_CHANGE for text set by code too. Command ignores it while the flag
    // is up; otherwise NameTyped would run on the dialog's own text, drop m_listChosen and try to
    // complete the name again.
    m_settingName = true;
    SetWindowTextA(m_name, text.c_str());
    m_settingName = false;
    m_typedName = text;
  }

  std::string NameText() const
  {
    char text[1024] = {};
    GetWindowTextA(m_name, text, sizeof(text));
    return text;
  }

  bool Ask(std::string const& text, UINT type) const
  {
    int const answer = MessageBoxA(Window(), text.c_str(), Title().c_str(), type);
    return answer == IDYES || answer == IDOK;
  }

  // The one way to a result, for a typed name as for a file opened from the list. A folder is
  // entered and the box emptied; any failed check returns with the dialog still open.
  void Accept()
  {
    std::string const name = Slashed(NameText());
    if (name.empty())
    {
      if (m_list.selected >= 0 && m_list.entries[static_cast<size_t>(m_list.selected)].folder)
        Open(m_list.selected);
      return;
    }
    fs::path const typed = Expanded(name);
    // A relative name counts from the folder shown, not from the process's current directory, and
    // "." and ".." are resolved before the checks.
    fs::path target = (typed.is_absolute() ? typed : m_folder / typed).lexically_normal();
    if (IsFolder(target))
    {
      Enter(target);
      SetName("");
      return;
    }
    if (!target.has_filename() || !IsFolder(target.parent_path()))
    {
      Ask(target.parent_path().string() + "\nFolder not found.\nCheck the path and try again.",
          MB_OK | MB_ICONWARNING);
      return;
    }
    // Done before the existence check, so that the question about replacing names the file that
    // will be returned: "photo" with the default "bmp" asks about "photo.bmp". A name that already
    // has an extension keeps it.
    if (m_request.save && !target.has_extension() && !m_request.defaultExtension.empty())
      target += "." + m_request.defaultExtension;
    std::error_code error;
    bool const exists = fs::exists(target, error);
    if (!m_request.save && m_request.fileMustExist && !exists)
    {
      Ask(target.filename().string() + "\nFile not found.\nCheck the file name and try again.", MB_OK | MB_ICONWARNING);
      return;
    }
    if (m_request.save && exists &&
        !Ask(target.filename().string() + " already exists.\nDo you want to replace it?", MB_YESNO | MB_ICONWARNING))
      return;
    m_chosen = target.string();
    End(IDOK);
  }

  void Command(int id, int code) override
  {
    // OK is caught here because the name must pass Accept before the dialog may end. Other
    // notifications of the name box are dropped, and the rest, Cancel among them, goes to the base
    // class.
    if (id == IDOK && code == BN_CLICKED)
      Confirm(false);
    else if (id == kNameId && code == EN_CHANGE && !m_settingName)
      NameTyped();
    else if (id != kNameId)
      CModalWindow::Command(id, code);
  }

  // What is typed into the name box finds its entry; the box always shows what OK then takes.
  // Opening, the name is completed to the first entry that begins with it, the added part
  // selected: typing on replaces it, Delete drops it. Saving, what is typed is the name, and
  // only the entry it names is highlighted.
  void NameTyped()
  {
    m_listChosen = false;
    std::string const name = NameText();
    // Completes only while text is being added at the end. After "p" was completed to "photo.bmp",
    // typing "h" leaves "ph", longer than the remembered "p", so it completes again; Backspace
    // leaves "p", which is not longer, and the box stays as it is.
    bool const grew = name.size() > m_typedName.size() && CaretAtEnd(name);
    int found = -1;
    if (!name.empty() && name.find('/') == std::string::npos)
      found = m_request.save ? m_list.Named(name, m_request.defaultExtension) : m_list.Find(name, 0);
    if (!m_request.save && found >= 0 && !m_list.Names(found, name))
      found = grew ? Complete(name, found) : -1;
    // Must follow Complete, whose SetName stores the full name here. Were that kept, the next
    // letter would look like a shorter text and completion would stop after one step.
    m_typedName = name;
    m_list.selected = -1;
    if (found >= 0)
      Select(found, false);
    InvalidateRect(Window(), &kList, FALSE);
  }

  bool CaretAtEnd(std::string const& name) const
  {
    DWORD end = 0;
    SendMessageA(m_name, EM_GETSEL, 0, reinterpret_cast<LPARAM>(&end));
    return end == name.size();
  }

  // Fills the box with the entry's name (in its own case), the part not typed selected;
  // answers the entry.
  int Complete(std::string const& typed, int index)
  {
    std::string const& full = m_list.entries[static_cast<size_t>(index)].name;
    SetName(full);
    // The typed length serves as an offset into the full name because the match compared the two
    // byte for byte apart from case. The caret goes to the end, where CaretAtEnd expects it after
    // the next letter.
    SendMessageA(m_name, EM_SETSEL, static_cast<WPARAM>(typed.size()), static_cast<LPARAM>(full.size()));
    return index;
  }

  // Return in the list or the name box, or the OK button: a folder the person highlighted in
  // the list opens; otherwise the name box decides.
  void Confirm(bool inList)
  {
    bool const folder =
        m_list.selected >= 0 && m_list.entries[static_cast<size_t>(m_list.selected)].folder;
    // A folder highlighted only by typing, or on coming up from it, does not override a filled
    // name box.
    if (folder && (m_listChosen || inList || NameText().empty()))
      Open(m_list.selected);
    else if (inList && m_list.selected >= 0)
      Open(m_list.selected);
    else
      Accept();
  }

  // Tab goes round the name box, the list and the buttons.
  void MoveFocus(bool back)
  {
    HWND const order[] = {m_name, Window(), m_ok, m_cancel};
    HWND const focus = GetFocus();
    int at = 0;
    for (int i = 0; i < 4; ++i)
      if (order[i] == focus)
        at = i;
    // Adding 3 modulo 4 is one step back: Shift+Tab from the name box, at 0, reaches Cancel, at 3.
    // A focus found nowhere in the order counts as the name box.
    SetFocus(order[(at + (back ? 3 : 1)) % 4]);
    InvalidateRect(Window(), &kList, FALSE);
  }

  bool Key(int key) override
  {
    int const page = CListView::VisibleRows() - 1;
    bool const inList = ListHasFocus();
    switch (key)
    {
    // Up, Down and the page keys move the highlight even while the name box has the focus, and a
    // file reached this way fills the box. Home, End and Backspace act on the list only when it
    // has the focus, as the box needs them for its text.
    case VK_UP:
    case VK_DOWN:
      Select(m_list.selected < 0 ? 0 : m_list.selected + (key == VK_UP ? -1 : 1), true);
      return true;
    case VK_PRIOR:
    case VK_NEXT:
      Select(m_list.selected + (key == VK_PRIOR ? -page : page), true);
      return true;
    case VK_HOME:
    case VK_END:
      if (!inList)
        return false;
      Select(key == VK_HOME ? 0 : m_list.Count() - 1, true);
      return true;
    case VK_BACK:
      if (!inList)
        return false; // the name box's own
      GoUp();
      return true;
    case VK_TAB:
      MoveFocus(GetKeyState(VK_SHIFT) < 0);
      return true;
    case VK_RETURN:
      if (GetFocus() != m_name && !inList)
        return false; // a button's own Return
      Confirm(inList);
      return true;
    default:
      return false;
    }
  }

  bool Message(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result) override
  {
    // Signed, since during a thumb drag the captured pointer can be above or left of the window.
    POINT const point{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    switch (message)
    {
    case WM_MOUSEWHEEL:
      // One notch away from the user, a delta of 120, scrolls three rows up. ScrollTo keeps the
      // result in range, and the highlight does not move.
      m_list.ScrollTo(m_list.top - static_cast<short>(HIWORD(wParam)) / WHEEL_DELTA * kWheelRows);
      InvalidateRect(Window(), &kList, FALSE);
      return true;
    case WM_CHAR:
      // Letters typed into the list find the entry that begins with them.
      if (static_cast<unsigned char>(wParam) > ' ' && wParam != 0x7F)
      {
        int const found = m_list.TypeAhead(static_cast<char>(wParam));
        if (found >= 0)
          Select(found, true);
      }
      return true;
    case WM_MOUSEMOVE:
      if (m_dragFrom < 0 || GetCapture() != Window())
        return false;
      m_list.top = m_list.TopForThumbAt(point.y - m_dragFrom);
      InvalidateRect(Window(), &kList, FALSE);
      return true;
    case WM_LBUTTONUP:
      if (m_dragFrom < 0)
        return false;
      m_dragFrom = -1;
      ReleaseCapture();
      return true;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      InvalidateRect(Window(), &kList, FALSE);
      result = DefWindowProcA(Window(), message, wParam, lParam);
      return true;
    default:
      return false;
    }
  }

  bool InBar(POINT point) const
  {
    RECT const bar = m_list.Bar();
    return m_list.HasBar() && point.x >= bar.left && point.x < bar.right && point.y >= bar.top &&
           point.y < bar.bottom;
  }

  void ClickBar(POINT point)
  {
    // One row less than a full page, so that a row of the old view stays visible.
    int const page = CListView::VisibleRows() - 1;
    RECT const thumb = m_list.Thumb();
    if (point.y < m_list.UpArrow().bottom)
      m_list.ScrollTo(m_list.top - 1);
    else if (point.y >= m_list.DownArrow().top)
      m_list.ScrollTo(m_list.top + 1);
    else if (point.y < thumb.top)
      m_list.ScrollTo(m_list.top - page);
    else if (point.y >= thumb.bottom)
      m_list.ScrollTo(m_list.top + page);
    else
    {
      // Keeps the distance from the thumb's top edge to the pointer, so the thumb does not jump
      // when the drag starts. Gripped at 100 with its top at 88, it stores 12, and a move to 110
      // asks for a thumb at 98.
      m_dragFrom = point.y - thumb.top;
      SetCapture(Window());
    }
    InvalidateRect(Window(), &kList, FALSE);
  }

  void Click(POINT point, bool doubleClick) override
  {
    if (point.x < kList.left || point.x >= kList.right || point.y < kList.top || point.y >= kList.bottom)
      return;
    SetFocus(Window());
    if (InBar(point))
    {
      ClickBar(point);
      return;
    }
    int const index = m_list.RowAt(point);
    if (index < 0)
      return;
    Select(index, true);
    // The index still holds here because Select leaves the entries alone; after Open it may not,
    // as a folder replaces them.
    if (doubleClick)
      Open(index);
  }

  void PaintBar(HDC dc) const
  {
    RECT const bar = m_list.Bar();
    FillRect(dc, &bar, GetSysColorBrush(COLOR_SCROLLBAR));
    for (bool const up : {true, false})
    {
      RECT const arrow = up ? m_list.UpArrow() : m_list.DownArrow();
      FillRect(dc, &arrow, GetSysColorBrush(COLOR_BTNFACE));
      FrameControl(dc, arrow, COLOR_BTNSHADOW);
      FillArrow(dc, arrow, up);
    }
    RECT const thumb = m_list.Thumb();
    FillRect(dc, &thumb, GetSysColorBrush(COLOR_BTNFACE));
    FrameControl(dc, thumb, COLOR_BTNSHADOW);
  }

  void Paint(HDC dc, RECT const&) override
  {
    std::string const folder = "Look in: " + m_folder.string();
    RECT line{kMargin, 8, kWidth - kMargin, 26};
    DrawTextA(dc, folder.c_str(), -1, &line, DT_LEFT | DT_SINGLELINE);
    RECT const list = kList;
    FillRect(dc, &list, GetSysColorBrush(COLOR_WINDOW));
    FrameControl(dc, list, ListHasFocus() ? COLOR_HIGHLIGHT : COLOR_BTNSHADOW);
    RECT const rows = m_list.Rows();
    // Fewer than a full page when the list is short, and 0 for an empty one.
    int const shown = std::min<int>(CListView::VisibleRows(), m_list.Count() - m_list.top);
    for (int row = 0; row < shown; ++row)
    {
      int const index = m_list.top + row;
      CEntry const& entry = m_list.entries[static_cast<size_t>(index)];
      RECT cell{rows.left, rows.top + row * kRowHeight, rows.right, rows.top + (row + 1) * kRowHeight};
      bool const selected = index == m_list.selected;
      if (selected)
        FillRect(dc, &cell, GetSysColorBrush(COLOR_HIGHLIGHT));
      SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
      std::string const text = entry.folder ? "[" + entry.name + "]" : entry.name;
      // Shifted only after the highlight is filled, so the bar spans the full row while the text
      // is indented.
      cell.left += 4;
      DrawTextA(dc, text.c_str(), -1, &cell, DT_LEFT | DT_VCENTER | DT_SINGLELINE);
    }
    if (m_list.HasBar())
      PaintBar(dc);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    RECT label{kMargin, 243, 80, 262};
    DrawTextA(dc, "File name:", -1, &label, DT_LEFT | DT_SINGLELINE);
    // An index beyond the filters shows no type line, and Patterns() is then empty, which lists
    // every file.
    if (m_request.filter < m_request.filters.size())
    {
      std::string const type = "Files of type: " + m_request.filters[m_request.filter].description;
      RECT typeLine{kMargin, 270, kWidth - kMargin, 288};
      DrawTextA(dc, type.c_str(), -1, &typeLine, DT_LEFT | DT_SINGLELINE);
    }
  }

  CFileDialogRequest m_request;
  HWND m_name = nullptr;
  HWND m_ok = nullptr;
  HWND m_cancel = nullptr;
  fs::path m_folder;
  CListView m_list;
  bool m_listChosen = false;  // the highlight was moved by the person since the name was typed
  bool m_settingName = false; // the name box changes by the dialog's own hand
  std::string m_typedName;    // the name box as the person last left it, without a completion
  int m_dragFrom = -1;        // the grip on the thumb while it is dragged
  std::string m_chosen;
};

} // namespace

std::string FileDialogOnScreen(CFileDialogRequest const& request)
{
  CFileDialogWindow dialog(request);
  return dialog.Show();
}

void ForgetFileDialogFolders()
{
  std::lock_guard<std::mutex> guard(g_lastFoldersLock);
  // Later dialogs then fall back on the caller's folders, home or the current directory until a
  // file is accepted again.
  g_lastFolders.clear();
}

} // namespace Win32StandIn
