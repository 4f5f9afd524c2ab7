#include "StateFile.h"

#include "InputFiles.h"
#include "InputText.h"
#include "PluginModule.h"

#include "Platform/RTAS/PlugInChunk.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace WavelornHost {

namespace {

constexpr int kNoPath = -1;

// Element paths ("Preset/GUI/state") as numbers, one per distinct path, each made from its
// parent's number and the element's name: a leaf then costs its value and one number, however
// deep it lies.
class CPathTable
{
public:
  int Child(int parent, std::string_view name)
  {
    const auto found = m_ids.find(SKey{parent, name});
    if (found != m_ids.end())
      return found->second;
    const int id = static_cast<int>(m_nodes.size());
    m_nodes.push_back({parent, std::string(name)});
    m_ids.emplace(SKey{parent, m_nodes.back().name}, id);
    return id;
  }

  const std::string& NameOf(int id) const { return m_nodes[static_cast<std::size_t>(id)].name; }

  std::string PathOf(int id) const
  {
    std::string path;
    for (; id != kNoPath; id = m_nodes[static_cast<std::size_t>(id)].parent)
      path = m_nodes[static_cast<std::size_t>(id)].name + (path.empty() ? "" : "/") + path;
    return path;
  }

private:
  struct SNode
  {
    int parent;
    std::string name;
  };
  struct SKey
  {
    int parent;
    std::string_view name;
    bool operator==(const SKey& other) const { return parent == other.parent && name == other.name; }
  };
  struct SKeyHash
  {
    std::size_t operator()(const SKey& key) const
    {
      return std::hash<std::string_view>()(key.name) ^ (std::hash<int>()(key.parent) * 0x9E3779B97F4A7C15ull);
    }
  };

  // A deque keeps each node, and so the name a key views, where it was made.
  std::deque<SNode> m_nodes;
  std::unordered_map<SKey, int, SKeyHash> m_ids;
};

// A list's count ("paramCount"): no value of its own. The entries it counts are, and an instance
// may add entries of its own to a list (an open editor writes its span where a state had none).
bool IsListCount(const std::string& name)
{
  constexpr std::string_view kSuffix = "Count";
  return name.size() > kSuffix.size() && name.compare(name.size() - kSuffix.size(), kSuffix.size(), kSuffix) == 0;
}

// A leaf element: its path number and its text as it stands in the state.
struct SLeaf
{
  int path;
  std::string_view value;
  bool operator==(const SLeaf& other) const { return path == other.path && value == other.value; }
};

struct SLeafHash
{
  std::size_t operator()(const SLeaf& leaf) const
  {
    return std::hash<std::string_view>()(leaf.value) ^ (std::hash<int>()(leaf.path) * 0x9E3779B97F4A7C15ull);
  }
};

using FLeafSink = std::function<void(const SLeaf&)>;

// One pass over a state's XML text: counts each start tag's attributes, pairs the tags, bounds
// their nesting and, when given a path table, hands each leaf element with its path to a sink.
// Not a parser: it only finds what makes the library's parse slow or certain to fail, and what to
// compare afterwards.
class CStateScan
{
public:
  CStateScan(std::string_view text, std::size_t maxDepth, CPathTable* paths = nullptr, FLeafSink sink = nullptr)
    : m_text(text), m_maxDepth(maxDepth), m_paths(paths), m_sink(std::move(sink))
  {
  }

  bool Run(std::string& error)
  {
    std::size_t at = 0;
    while ((at = m_text.find('<', at)) != std::string_view::npos)
    {
      if (!Markup(at, error))
        return false;
    }
    if (!m_open.empty())
    {
      error = "<" + Shown(m_open.back().name) + "> is never closed (the file is cut short)";
      return false;
    }
    return true;
  }

private:
  struct SOpen
  {
    std::string_view name;
    int path;
  };

  bool Skip(std::size_t& at, std::string_view end, std::string& error)
  {
    const std::size_t found = m_text.find(end, at);
    if (found == std::string_view::npos)
    {
      error = "markup is cut short";
      return false;
    }
    at = found + end.size();
    return true;
  }

  bool StartsWith(std::size_t at, std::string_view prefix) const { return m_text.substr(at, prefix.size()) == prefix; }

  // The markup starting at at; at moves past it.
  bool Markup(std::size_t& at, std::string& error)
  {
    if (StartsWith(at, "<!--"))
      return Skip(at, "-->", error);
    if (StartsWith(at, "<![CDATA["))
    {
      m_hasChild = true; // text the comparison does not follow
      return Skip(at, "]]>", error);
    }
    if (StartsWith(at, "<?") || StartsWith(at, "<!"))
      return Skip(at, ">", error);
    if (StartsWith(at, "</"))
      return EndTag(at, error);
    return StartTag(at, error);
  }

  std::string_view NameAt(std::size_t from) const
  {
    const std::size_t end = m_text.find_first_of(" \t\r\n/>", from);
    return m_text.substr(from, end == std::string_view::npos ? std::string_view::npos : end - from);
  }

  bool StartTag(std::size_t& at, std::string& error)
  {
    const std::string_view name = NameAt(at + 1);
    char quote = 0;
    std::size_t p = at + 1;
    for (; p < m_text.size(); ++p)
    {
      const char c = m_text[p];
      if (quote != 0)
        quote = c == quote ? 0 : quote;
      else if (c == '"' || c == '\'')
        quote = c;
      else if (c == '=' && ++m_attributes > kMaxStateAttributes)
      {
        error = "more than " + std::to_string(kMaxStateAttributes) + " attributes (from <" + Shown(name) + "> on)";
        return false;
      }
      else if (c == '>')
        break;
    }
    if (p >= m_text.size())
    {
      error = "<" + Shown(name) + " is cut short";
      return false;
    }
    const bool empty = m_text[p - 1] == '/';
    at = p + 1;
    m_hasChild = true;
    if (empty)
      return true;
    if (m_open.size() >= m_maxDepth)
    {
      error =
          "elements nested more than " + std::to_string(m_maxDepth) + " levels deep (from <" + Shown(name) + "> on)";
      return false;
    }
    const int parent = m_open.empty() ? kNoPath : m_open.back().path;
    m_open.push_back({name, m_paths != nullptr ? m_paths->Child(parent, name) : kNoPath});
    m_hasChild = false;
    m_textStart = at;
    return true;
  }

  bool EndTag(std::size_t& at, std::string& error)
  {
    const std::string_view name = NameAt(at + 2);
    if (m_open.empty() || m_open.back().name != name)
    {
      error = "</" + Shown(name) + "> closes " +
              (m_open.empty() ? std::string("nothing") : "<" + Shown(m_open.back().name) + ">");
      return false;
    }
    if (!m_hasChild && m_sink)
      m_sink(SLeaf{m_open.back().path, m_text.substr(m_textStart, at - m_textStart)});
    m_open.pop_back();
    m_hasChild = true;
    return Skip(at, ">", error);
  }

  std::string_view m_text;
  std::size_t m_maxDepth;
  CPathTable* m_paths;
  FLeafSink m_sink;
  std::vector<SOpen> m_open;
  std::size_t m_textStart = 0;
  bool m_hasChild = true;
  int m_attributes = 0;
};

// The chunk's text up to its NUL.
std::string_view TextOf(const std::vector<unsigned char>& chunk)
{
  if (chunk.size() <= static_cast<std::size_t>(kPlugInChunkHeaderSize))
    return {};
  const char* text = reinterpret_cast<const char*>(chunk.data()) + kPlugInChunkHeaderSize;
  return std::string_view(text, strnlen(text, chunk.size() - kPlugInChunkHeaderSize));
}

// The leaves of a chunk, in document order, up to where its text stops making sense.
void ScanLeaves(const std::vector<unsigned char>& chunk, CPathTable& paths, FLeafSink sink)
{
  // Chunks compared have passed the reading's checks or are the plug-in's own: any depth.
  CStateScan scan(TextOf(chunk), std::numeric_limits<std::size_t>::max(), &paths, std::move(sink));
  std::string ignored;
  scan.Run(ignored);
}

constexpr std::string_view kUtf8Signature = "\xEF\xBB\xBF";

// The plug-in reads past a UTF-8 signature but never writes one: without it the chunk is the one
// the plug-in makes of the same state, so the two compare equal.
void DropSignature(std::string& bytes)
{
  const auto header = static_cast<std::size_t>(kPlugInChunkHeaderSize);
  if (bytes.compare(header, kUtf8Signature.size(), kUtf8Signature) != 0)
    return;
  bytes.erase(header, kUtf8Signature.size());
  auto* chunk = reinterpret_cast<SFicPlugInChunk*>(&bytes[0]);
  std::int32_t size = 0;
  std::memcpy(&size, &chunk->fSize, sizeof size);
  if (size >= kPlugInChunkHeaderSize + static_cast<std::int32_t>(kUtf8Signature.size()))
  {
    size -= static_cast<std::int32_t>(kUtf8Signature.size());
    std::memcpy(&chunk->fSize, &size, sizeof size);
  }
}

// Whether the bytes are a preset as the editor's menu saves one: the XML text of a Preset
// document, from the file's first byte (after a UTF-8 signature, blanks, a declaration or
// comments). A state holds such text behind the header of its chunk, whose size comes first.
bool IsPresetText(std::string_view text)
{
  if (text.substr(0, kUtf8Signature.size()) == kUtf8Signature)
    text.remove_prefix(kUtf8Signature.size());
  constexpr std::string_view kBlanks = " \t\r\n";
  for (;;)
  {
    const std::size_t start = text.find_first_not_of(kBlanks);
    if (start == std::string_view::npos)
      return false;
    text.remove_prefix(start);
    const std::string_view end = text.substr(0, 4) == "<!--" ? "-->"
                                 : text.substr(0, 2) == "<?" ? "?>"
                                 : text.substr(0, 2) == "<!" ? ">"
                                                             : "";
    if (end.empty())
      break;
    const std::size_t after = text.find(end);
    if (after == std::string_view::npos)
      return false;
    text.remove_prefix(after + end.size());
  }
  constexpr std::string_view kRoot = "<Preset";
  return text.substr(0, kRoot.size()) == kRoot && text.size() > kRoot.size() &&
         std::string_view(" \t\r\n/>").find(text[kRoot.size()]) != std::string_view::npos;
}

// Whether text holds what no state's text does: a NUL, or a control character other than a tab
// or a line end. Audio, pictures and programs are full of them.
bool HoldsBinary(std::string_view text)
{
  return std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 && c != '\t' && c != '\n' && c != '\r';
  });
}

// Whether the bytes are a file of another kind: its header does not give its size, and what
// would be the text of its chunk (up to the end of the chunk its header announces, where that is
// inside the file) is no text.
bool IsOtherKindOfFile(std::string_view bytes, std::int32_t size)
{
  const auto header = static_cast<std::size_t>(kPlugInChunkHeaderSize);
  if (static_cast<std::size_t>(size) == bytes.size() || bytes.size() <= header + 1)
    return false;
  const std::size_t end = size > kPlugInChunkHeaderSize && static_cast<std::size_t>(size) < bytes.size()
                              ? static_cast<std::size_t>(size)
                              : bytes.size();
  return HoldsBinary(bytes.substr(header, end - 1 - header));
}

} // namespace

const SStateWords& StateWords(EStateReader reader)
{
  static const SStateWords hostProgram{
      "is a preset, not a saved state: load it with Load Preset... in the editor's menu (--show); --load-state "
      "takes a state that --save-state wrote",
      "is not a saved state: it holds binary data, where a state holds text; --load-state takes a state that "
      "--save-state wrote",
      "the state file is shorter than a chunk header",
      "the state file's chunk size does not match its length",
      [](OSType found, OSType) {
        return "the state file holds a chunk of type '" + std::to_string(found) + "', not the plug-in's";
      }};
  static const SStateWords lv2Host{
      "is a preset of the editor's menu, not a state of the plug-in: load it with Load Preset... in the editor's "
      "menu",
      "is not a state of the plug-in: it holds binary data, where a state holds text",
      "it is shorter than a chunk header",
      "its chunk's size does not match its length",
      [](OSType found, OSType own) {
        return "it holds a chunk of kind '" + FourCharCode(found) + "', where the plug-in's states are of kind '" +
               FourCharCode(own) + "'";
      }};
  return reader == EStateReader::kLv2Host ? lv2Host : hostProgram;
}

bool ReadStateFile(const std::string& path, std::vector<unsigned char>& chunk, bool& isFileError, std::string& error)
{
  std::string bytes;
  isFileError = true;
  if (!ReadInputFile(path, kMaxStateFileBytes, bytes, error))
    return false;
  isFileError = false;
  return ReadStateChunk(std::move(bytes), "the state file " + Quote(path), chunk, error);
}

bool ReadStateChunk(std::string bytes, const std::string& name, std::vector<unsigned char>& chunk, std::string& error,
                    EStateReader reader)
{
  const SStateWords& words = StateWords(reader);
  const std::string prefix = name + " ";
  if (bytes.empty())
  {
    error = prefix + "is empty";
    return false;
  }
  const auto header = static_cast<std::size_t>(kPlugInChunkHeaderSize);
  // A text editor may have saved the state, or its text, as UTF-16 or UTF-32: the plug-in reads
  // UTF-8. A chunk that starts with its own size is no text, whatever those bytes look like.
  std::int32_t size = 0;
  std::memcpy(&size, bytes.data(), std::min(sizeof size, bytes.size()));
  // The host has no option for presets: the editor's menu loads them, in the window --show opens.
  if (static_cast<std::size_t>(size) != bytes.size() && IsPresetText(bytes))
  {
    error = prefix + words.isPreset;
    return false;
  }
  std::string_view encoding = static_cast<std::size_t>(size) != bytes.size() ? WideEncoding(bytes) : std::string_view();
  if (encoding.empty() && bytes.size() > header)
    encoding = WideEncoding(std::string_view(bytes).substr(header));
  if (!encoding.empty())
  {
    error = prefix + "is " + std::string(encoding) + " text; a state is stored as UTF-8";
    return false;
  }
  if (IsOtherKindOfFile(bytes, size))
  {
    error = prefix + words.isBinary;
    return false;
  }
  // Bytes past the size the header gives are no part of the state (another state, an edit).
  if (size > kPlugInChunkHeaderSize && static_cast<std::size_t>(size) < bytes.size())
  {
    const std::size_t after = bytes.size() - static_cast<std::size_t>(size);
    error = prefix + "has " + std::to_string(after) + (after == 1 ? " byte" : " bytes") +
            " after the end of the state its header announces";
    return false;
  }
  if (bytes.size() < static_cast<std::size_t>(kPlugInChunkHeaderSize) + 1 || bytes.back() != '\0')
  {
    error = prefix + "is cut short or damaged (it does not end where a state ends)";
    return false;
  }
  DropSignature(bytes);
  CStateScan scan(std::string_view(bytes).substr(static_cast<std::size_t>(kPlugInChunkHeaderSize)), kMaxStateDepth);
  if (!scan.Run(error))
  {
    error = prefix + "is damaged: " + error;
    return false;
  }
  chunk.assign(bytes.begin(), bytes.end());
  return true;
}

bool HoldsValues(const std::vector<unsigned char>& chunk)
{
  CPathTable paths;
  bool any = false;
  ScanLeaves(chunk, paths, [&any](const SLeaf&) { any = true; });
  return any;
}

std::string DescribeSkipped(const std::vector<unsigned char>& stored, const std::vector<unsigned char>& saved,
                            int limit)
{
  CPathTable paths;
  std::unordered_set<SLeaf, SLeafHash> kept;
  ScanLeaves(saved, paths, [&kept](const SLeaf& leaf) { kept.insert(leaf); });
  std::string listed;
  int count = 0;
  ScanLeaves(stored, paths, [&](const SLeaf& leaf) {
    if (kept.count(leaf) != 0 || IsListCount(paths.NameOf(leaf.path)))
      return;
    if (count++ < limit)
      listed += (listed.empty() ? "" : ", ") + paths.PathOf(leaf.path) + " = " + std::string(leaf.value);
  });
  if (count > limit)
    listed += " and " + std::to_string(count - limit) + " more";
  return listed;
}

} // namespace WavelornHost
