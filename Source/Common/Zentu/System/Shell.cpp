/*
 * Finds and creates folders for the user's configuration, and opens documents or https addresses
 * with an external launcher program. The folder functions keep no state and look at the
 * environment and the disk on each call. The document functions share one object whose launcher,
 * folder list and child processes are guarded by a single mutex. A target is first accepted,
 * either by its form as a web address or by its resolved place inside a known folder, and then
 * passed to a launcher that is not waited for. A folder has to be added before documents in it can
 * be opened.
 */
#include "Zentu/System/Shell.h"

#include "Zentu/Core/CharString.h"
#include "Zentu/CoreUtilities/FilePath.h"
#include "Zentu/System/ModuleFile.h"

#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

extern char** environ;

namespace Zentu {
namespace System {

namespace {

namespace fs = std::filesystem;

// Smallest buffer GetAppDataFolder hands out, counted with the terminating null; longer paths get
// a larger one.
constexpr std::size_t kAppDataFolderRoom = 260;
constexpr std::size_t kMaxWebAddressLength = 2048;
constexpr char kDefaultLauncher[] = "xdg-open";
constexpr char kWebPrefix[] = "https://";

bool IsAbsolute(const std::string& path)
{
  return !path.empty() && path[0] == '/';
}

std::string EnvironmentFolder(const char* name)
{
  const char* value = std::getenv(name);
  // Relative values are ignored, as the base-directory convention asks.
  return value != nullptr && value[0] == '/' ? std::string(value) : std::string();
}

// HOME wins when it is absolute; otherwise the user database is asked for the real user id. The
// result is empty when neither gives an absolute path.
std::string HomeFolder()
{
  std::string home = EnvironmentFolder("HOME");
  if (!home.empty())
    return home;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf returns -1 when the system states no limit, so a fixed size is used then.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/')
    home = found->pw_dir;
  return home;
}

// The application data folder, and the folder that must already exist before it is made: the
// home folder, which is never made, for ~/.config; none for $XDG_CONFIG_HOME, made whole as the
// person asked.
struct SConfigFolder
{
  std::string path;
  std::string base;
};

SConfigFolder ConfigFolder()
{
  std::string folder = EnvironmentFolder("XDG_CONFIG_HOME");
  if (!folder.empty())
    return {folder, ""};
  const std::string home = HomeFolder();
  return home.empty() ? SConfigFolder{} : SConfigFolder{home + "/.config", home};
}

// Whether the folder exists or could be made: its nearest existing ancestor is a folder.
bool CanBeFolder(const fs::path& folder)
{
  std::error_code error;
  for (fs::path at = folder; !at.empty(); at = at.parent_path())
  {
    const fs::file_status status = fs::status(at, error);
    // Stops at the first ancestor that is there: for /home/u/.config with no .config yet, /home/u
    // decides. A plain file on the way gives false, and so does a status that cannot be read.
    if (status.type() != fs::file_type::not_found)
      return fs::is_directory(status);
    // The root is its own parent, so without this the walk would never end.
    if (at == at.parent_path())
      break;
  }
  return false;
}

// Real path of an existing file or folder; "" when it does not exist.
std::string Canonical(const char* path)
{
  if (path == nullptr || *path == '\0')
    return std::string();
  // Given a null buffer, realpath allocates the result with malloc, hence free as the deleter.
  std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path, nullptr), &std::free);
  return resolved ? std::string(resolved.get()) : std::string();
}

bool IsInside(const std::string& path, const std::string& folder)
{
  if (folder.empty() || path.compare(0, folder.size(), folder) != 0)
    return false;
  // A shared prefix is not enough; it must end at a path separator. Folder /a/doc holds /a/doc/x
  // and itself, but not /a/docs/x, whose character at index 6 is 's'. A folder ending in '/', such
  // as the root, already includes its separator.
  return path.size() == folder.size() || folder.back() == '/' || path[folder.size()] == '/';
}

bool IsWebAddressCharacter(char c)
{
  const bool alphanumeric = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
  // strchr also matches the terminating null, so callers must pass only characters before the end
  // of the text, as IsWebAddress does.
  return alphanumeric || std::strchr("-._~:/?#[]@=&%+,", c) != nullptr;
}

bool IsWebAddress(const char* text)
{
  // sizeof counts the terminating null, so the prefix length is 9 - 1 = 8.
  const std::size_t prefixLength = sizeof(kWebPrefix) - 1;
  const std::size_t length = std::strlen(text);
  if (length <= prefixLength || length > kMaxWebAddressLength || std::strncmp(text, kWebPrefix, prefixLength) != 0)
    return false;
  const char* host = text + prefixLength;
  const bool hostStartsWell =
      (host[0] >= 'a' && host[0] <= 'z') || (host[0] >= 'A' && host[0] <= 'Z') || (host[0] >= '0' && host[0] <= '9');
  return hostStartsWell && std::all_of(host, text + length, IsWebAddressCharacter);
}

std::string ModuleDataFolder()
{
  const CModuleFile module = CModuleFile::FromThisModule();
  const Core::CCharString path(module.GetPath());
  if (path.GetLength() == 0)
    return std::string();
  // Both helpers return arrays that are released here with delete[].
  const std::unique_ptr<char[]> folder(CoreUtilities::GetFolderPart(path));
  const std::unique_ptr<char[]> title(CoreUtilities::GetBaseName(path));
  Core::CCharString dataFolder(folder.get());
  Core::CCharString name(title.get());
  name.Append(" data");
  CoreUtilities::AppendPath(dataFolder, name.GetString());
  return dataFolder.GetString();
}

// Launcher, document folders and the launched children that are not yet reaped.
class CDocumentOpener
{
public:
  static CDocumentOpener& Get()
  {
    // Allocated once and never deleted, so it stays usable while other static objects are being
    // destroyed at exit.
    static CDocumentOpener& opener = *new CDocumentOpener;
    return opener;
  }

  void AddFolder(const char* folder)
  {
    if (folder == nullptr || *folder == '\0')
      return;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_folders.emplace_back(folder);
  }

  void SetLauncher(const char* program)
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_launcher = program != nullptr && *program != '\0' ? program : kDefaultLauncher;
  }

  bool Open(const char* target)
  {
    if (target == nullptr || *target == '\0')
      return false;
    std::string argument;
    if (IsWebAddress(target))
      argument = target;
    else
      argument = TrustedDocument(target);
    if (argument.empty())
      return false;
    // Taken only after TrustedDocument has returned, since that function locks the same
    // non-recursive mutex itself.
    std::lock_guard<std::mutex> lock(m_mutex);
    ReapFinished();
    return Launch(argument);
  }

private:
  CDocumentOpener() : m_launcher(kDefaultLauncher) {}

  std::string TrustedDocument(const char* file)
  {
    const std::string canonical = Canonical(file);
    if (!IsAbsolute(canonical))
      return std::string();
    std::vector<std::string> folders;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      // Copied so that the path lookups below, which touch the disk, run without the lock.
      folders = m_folders;
    }
    folders.push_back(ModuleDataFolder());
    for (const std::string& folder : folders)
    {
      // Both sides are resolved, so symbolic links and ".." are gone before the comparison. A
      // folder that does not exist resolves to "" and matches nothing.
      if (IsInside(canonical, Canonical(folder.c_str())))
        return canonical;
    }
    return std::string();
  }

  // Called with the lock held.
  bool Launch(const std::string& argument)
  {
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0)
      return false;
    // The child gets default signal handling and its own session, whatever the host set up.
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    // The mask and the default set above take effect only through these flags.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
    std::string program = m_launcher;
    std::string document = argument;
    // The argument array needs writable strings, hence the local copies. No shell is involved, so
    // the document arrives as a single argument whatever characters it has.
    char* arguments[] = {&program[0], &document[0], nullptr};
    pid_t child = 0;
    const int error = posix_spawnp(&child, program.c_str(), nullptr, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    if (error != 0)
      return false;
    m_children.push_back(child);
    return true;
  }

  // The launcher may run as long as the viewer it starts, so it is not waited for; it is
  // reaped here on a later call instead of leaving a zombie for the life of the host.
  void ReapFinished()
  {
    auto finished = [](pid_t child) {
      int status = 0;
      const pid_t result = waitpid(child, &status, WNOHANG);
      // waitpid returns 0 while the child still runs, which keeps it in the list. An error also
      // drops it, for instance when the host has already reaped the child.
      return result == child || result < 0;
    };
    m_children.erase(std::remove_if(m_children.begin(), m_children.end(), finished), m_children.end());
  }

  std::mutex m_mutex;
  std::string m_launcher;
  std::vector<std::string> m_folders;
  std::vector<pid_t> m_children;
};

} // namespace

bool CreateFolder(const char* path)
{
  // Relative paths are refused: they would create folders wherever the host happens to run.
  if (path == nullptr || path[0] != '/')
    return false;
  std::error_code error;
  fs::create_directories(path, error);
  // The outcome is judged by what is on disk, so a folder that already existed counts as success.
  return fs::is_directory(path, error);
}

bool FileExists(const char* path)
{
  return path != nullptr && *path != '\0' && access(path, F_OK) == 0;
}

TShellResult GetAppDataFolder(char*& folder)
{
  const SConfigFolder config = ConfigFolder();
  std::error_code error;
  const bool found =
      !config.path.empty() && (config.base.empty() || fs::is_directory(config.base, error)) && CanBeFolder(config.path);
  // Allocated on failure too, then holding "", so the caller has to release it with delete[]
  // whatever the result.
  folder = new char[std::max(kAppDataFolderRoom, config.path.size() + 1)];
  folder[0] = '\0';
  if (!found)
    return kShellResultFailed;
  std::memcpy(folder, config.path.c_str(), config.path.size() + 1);
  return kShellResultOk;
}

bool CreateFolderInAppData(const char* path)
{
  if (path == nullptr || path[0] != '/')
    return false;
  std::error_code error;
  const SConfigFolder config = ConfigFolder();
  // Outside the configuration folder, or when the home folder it needs is absent, nothing is
  // created; the answer is then whether the folder already exists.
  if (config.path.empty() || !IsInside(path, config.path) ||
      (!config.base.empty() && !fs::is_directory(config.base, error)))
    return fs::is_directory(path, error);
  return CreateFolder(path);
}

bool OpenDocument(const char* file)
{
  return CDocumentOpener::Get().Open(file);
}

void AddDocumentFolder(const char* folder)
{
  CDocumentOpener::Get().AddFolder(folder);
}

void SetDocumentLauncher(const char* program)
{
  CDocumentOpener::Get().SetLauncher(program);
}

} // namespace System
} // namespace Zentu
