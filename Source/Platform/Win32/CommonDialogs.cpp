// The file dialogs: on screen for a person, else scripted answers; records of what was asked,
// and the extended error.
#include "Platform/Win32/CommonDialogs.h"

#include "Platform/Win32/FileDialogWindow.h"
#include "Platform/Win32/Screen.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <mutex>

namespace Win32StandIn {

namespace {

// An answer with chosen false is a cancellation, and its error, 0 for a plain one, becomes the
// thread's extended error. A filterIndex of 0 leaves the caller's nFilterIndex as it was.
struct CAnswer
{
  bool chosen = false;
  std::string path;
  DWORD filterIndex = 0;
  DWORD error = 0;
};

// Any thread may open a dialog or queue an answer, so both containers are touched only with lock
// held.
struct CDialogState
{
  std::mutex lock;
  std::deque<CAnswer> answers;
  std::vector<CFileDialogRecord> records;
};

CDialogState& Dialogs()
{
  // The object is allocated once and never deleted, so code that runs during static destruction
  // can still reach it.
  static CDialogState& state = *new CDialogState;
  return state;
}

// One value per thread, so a dialog on one thread can't overwrite the error another is about to
// read; it needs no lock for that reason.
thread_local DWORD lastError = 0;

// Reads at most limit characters: a caller's buffer need not be terminated.
std::string Bounded(char const* text, size_t limit)
{
  if (text == nullptr)
    return std::string();
  return std::string(text, strnlen(text, limit));
}

std::string Text(char const* text)
{
  return text != nullptr ? std::string(text) : std::string();
}

// Pairs of strings, closed by an empty one.
std::string FilterBuffer(char const* filter)
{
  // A plain std::string(filter) would stop at the first NUL. This walk copies each string with its
  // NUL until it has copied an empty one: "Text\0*.txt\0\0" gives 5 + 6 + 1 = 12 characters. The
  // caller must supply the closing empty string, as nothing else bounds the walk.
  std::string buffer;
  if (filter == nullptr)
    return buffer;
  char const* at = filter;
  for (;;)
  {
    size_t const length = std::strlen(at);
    buffer.append(at, length + 1);
    if (length == 0)
      break;
    at += length + 1;
  }
  return buffer;
}

CFileDialogRecord Record(OPENFILENAMEA const& dialog, bool save)
{
  CFileDialogRecord record;
  record.save = save;
  record.owner = dialog.hwndOwner;
  record.filter = FilterBuffer(dialog.lpstrFilter);
  record.filterIndex = dialog.nFilterIndex;
  record.file = Bounded(dialog.lpstrFile, dialog.nMaxFile);
  record.maxFile = dialog.nMaxFile;
  record.initialDirectory = Text(dialog.lpstrInitialDir);
  record.hasTitle = dialog.lpstrTitle != nullptr;
  record.title = Text(dialog.lpstrTitle);
  record.defaultExtension = Text(dialog.lpstrDefExt);
  record.flags = dialog.Flags;
  return record;
}

void CopyTerminated(char* target, DWORD size, std::string const& text)
{
  if (target == nullptr || size == 0)
    return;
  // One byte is kept for the NUL, so longer text is cut; the check above keeps size - 1 from
  // wrapping at 0.
  size_t const copied = std::min<size_t>(text.size(), size - 1);
  std::memcpy(target, text.data(), copied);
  target[copied] = '\0';
}

// The filter pairs of a filter buffer.
std::vector<CFileFilter> Filters(char const* filter)
{
  std::vector<CFileFilter> filters;
  if (filter == nullptr)
    return filters;
  for (char const* at = filter; *at != '\0';)
  {
    CFileFilter pair;
    pair.description = at;
    at += pair.description.size() + 1;
    pair.patterns = at;
    at += pair.patterns.size() + 1;
    bool const last = pair.patterns.empty(); // a description without a pattern ends the buffer
    filters.push_back(std::move(pair));
    if (last)
      break;
  }
  return filters;
}

CAnswer AskOnScreen(OPENFILENAMEA const& dialog, CFileDialogRecord const& record)
{
  CFileDialogRequest request;
  request.save = record.save;
  request.owner = dialog.hwndOwner;
  request.title = record.hasTitle ? record.title : std::string();
  request.filters = Filters(dialog.lpstrFilter);
  // nFilterIndex counts from 1 and the request from 0, so 2 becomes 1; 0 selects the first filter.
  request.filter = dialog.nFilterIndex > 0 ? dialog.nFilterIndex - 1 : 0;
  request.initialDirectory = record.initialDirectory;
  request.file = record.file;
  request.defaultExtension = record.defaultExtension;
  request.fileMustExist = (dialog.Flags & OFN_FILEMUSTEXIST) != 0;
  std::string const chosen = FileDialogOnScreen(request);
  // An empty path stands for a cancellation. The filter index stays 0, so a choice on screen
  // leaves the caller's nFilterIndex alone.
  return CAnswer{!chosen.empty(), chosen, 0, 0};
}

BOOL Answer(OPENFILENAMEA* dialog, bool save)
{
  // A call refused here leaves no record and uses up no queued answer.
  if (dialog == nullptr || dialog->lStructSize == 0)
  {
    lastError = CDERR_STRUCTSIZE;
    return FALSE;
  }
  CAnswer answer;
  // Taken before anything is written back, because lpstrFile is both the name to open with and the
  // buffer for the result.
  CFileDialogRecord const record = Record(*dialog, save);
  bool const live = IsScreenLiveHere();
  {
    // The lock covers only the bookkeeping and is released before AskOnScreen, so other threads
    // can use the queue and records while a person decides.
    CDialogState& state = Dialogs();
    std::lock_guard<std::mutex> guard(state.lock);
    state.records.push_back(record);
    if (!live && !state.answers.empty())
    {
      answer = state.answers.front();
      state.answers.pop_front();
    }
    else if (!live)
    {
      answer.error = CDERR_DIALOGFAILURE;
    }
  }
  if (live)
    answer = AskOnScreen(*dialog, record);
  lastError = answer.error;
  if (!answer.chosen)
    return FALSE;
  // The path needs room for its NUL: 10 characters fit nMaxFile 11, not 10. The queued answer has
  // been removed by now even if the path is refused.
  if (dialog->lpstrFile == nullptr || answer.path.size() + 1 > dialog->nMaxFile)
  {
    lastError = FNERR_BUFFERTOOSMALL;
    return FALSE;
  }
  CopyTerminated(dialog->lpstrFile, dialog->nMaxFile, answer.path);
  // For "/a/b.txt" the last slash is at 2 and the dot at 4, so the name starts at 3 and the
  // extension at 5. A dot in a folder name doesn't count: "/a.b/c" gives 6, the position of the
  // NUL.
  size_t const slash = answer.path.find_last_of('/');
  size_t const nameStart = slash == std::string::npos ? 0 : slash + 1;
  size_t const dot = answer.path.find_last_of('.');
  dialog->nFileOffset = static_cast<WORD>(nameStart);
  dialog->nFileExtension =
      static_cast<WORD>(dot != std::string::npos && dot >= nameStart ? dot + 1 : answer.path.size());
  // Unlike the path, a name too long for its buffer is cut and the call still succeeds.
  CopyTerminated(dialog->lpstrFileTitle, dialog->nMaxFileTitle, answer.path.substr(nameStart));
  if (answer.filterIndex != 0)
    dialog->nFilterIndex = answer.filterIndex;
  return TRUE;
}

} // namespace

void QueueFileDialogChoice(std::string const& path, DWORD filterIndex)
{
  CDialogState& state = Dialogs();
  std::lock_guard<std::mutex> guard(state.lock);
  state.answers.push_back(CAnswer{true, path, filterIndex, 0});
}

void QueueFileDialogCancel(DWORD error)
{
  CDialogState& state = Dialogs();
  std::lock_guard<std::mutex> guard(state.lock);
  state.answers.push_back(CAnswer{false, std::string(), 0, error});
}

std::vector<CFileDialogRecord> TakeFileDialogs()
{
  CDialogState& state = Dialogs();
  std::lock_guard<std::mutex> guard(state.lock);
  std::vector<CFileDialogRecord> records;
  // The swap leaves the stored list empty, so each record is handed out once.
  records.swap(state.records);
  return records;
}

void ResetFileDialogs()
{
  CDialogState& state = Dialogs();
  std::lock_guard<std::mutex> guard(state.lock);
  state.answers.clear();
  state.records.clear();
  ForgetFileDialogFolders();
}

} // namespace Win32StandIn

BOOL GetOpenFileNameA(OPENFILENAMEA* dialog)
{
  return Win32StandIn::Answer(dialog, false);
}

BOOL GetSaveFileNameA(OPENFILENAMEA* dialog)
{
  return Win32StandIn::Answer(dialog, true);
}

DWORD CommDlgExtendedError()
{
  return Win32StandIn::lastError;
}
