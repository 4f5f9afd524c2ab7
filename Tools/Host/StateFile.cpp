/*
 * Reads a saved plug-in state and tells which of its values another saved state lacks.
 * ReadStateFile checks the file's end and runs CStateScan over the XML text behind the header
 * before it hands out the chunk. DescribeSkipped scans two chunks with the same class and lists
 * the leaves of the first that the second does not hold. The scan walks from one '<' to the next,
 * with a stack of open tags that must be empty at the end.
 */
#include "StateFile.h"

#include "InputFiles.h"

#include "Platform/RTAS/PlugInChunk.h"

#include <cstring>
#include <set>
#include <utility>

namespace WavelornHost {

namespace {

using SLeaf = std::pair<std::string, std::string>;

// One pass over a state's XML text: counts each start tag's attributes, pairs the tags and
// collects the leaf elements with their paths. Not a parser: it only finds what makes the
// library's parse slow or certain to fail, and what to compare afterwards.
class CStateScan
{
public:
  // Keeps a reference: the text must outlive the scan.
  explicit CStateScan(const std::string& text) : m_text(text) {}

  bool Run(std::string& error)
  {
    std::string::size_type at = 0;
    while ((at = m_text.find('<', at)) != std::string::npos)
    {
      // Markup moves at past what it read, so a '<' inside a comment, CDATA or a quoted value is
      // not taken for a tag.
      if (!Markup(at, error))
        return false;
    }
    if (!m_open.empty())
    {
      error = "<" + m_open.back() + "> is never closed (the file is cut short)";
      return false;
    }
    return true;
  }
  const std::vector<SLeaf>& GetLeaves() const { return m_leaves; }

private:
  bool Skip(std::string::size_type& at, const char* end, std::string& error)
  {
    const std::string::size_type found = m_text.find(end, at);
    if (found == std::string::npos)
    {
      error = "markup is cut short";
      return false;
    }
    at = found + std::strlen(end);
    return true;
  }

  // The markup starting at at; at moves past it.
  bool Markup(std::string::size_type& at, std::string& error)
  {
    // Comments and CDATA are tested before the general declaration, whose skip would end at the
    // first '>' even inside them.
    if (m_text.compare(at, 4, "<!--") == 0)
      return Skip(at, "-->", error);
    if (m_text.compare(at, 9, "<![CDATA[") == 0)
    {
      m_hasChild = true; // text the comparison does not follow
      return Skip(at, "]]>", error);
    }
    if (m_text.compare(at, 2, "<?") == 0 || m_text.compare(at, 2, "<!") == 0)
      return Skip(at, ">", error);
    if (m_text.compare(at, 2, "</") == 0)
      return EndTag(at, error);
    return StartTag(at, error);
  }

  std::string NameAt(std::string::size_type from) const
  {
    const std::string::size_type end = m_text.find_first_of(" \t\r\n/>", from);
    return m_text.substr(from, end == std::string::npos ? std::string::npos : end - from);
  }

  bool StartTag(std::string::size_type& at, std::string& error)
  {
    const std::string name = NameAt(at + 1);
    char quote = 0;
    std::string::size_type p = at + 1;
    for (; p < m_text.size(); ++p)
    {
      const char c = m_text[p];
      // Inside quotes only the same quote character counts, so an '=' or '>' in a value neither
      // adds an attribute nor ends the tag. m_attributes runs on over the whole text, not per tag.
      if (quote != 0)
        quote = c == quote ? 0 : quote;
      else if (c == '"' || c == '\'')
        quote = c;
      else if (c == '=' && ++m_attributes > kMaxStateAttributes)
      {
        error = "more than " + std::to_string(kMaxStateAttributes) + " attributes (from <" + name + "> on)";
        return false;
      }
      else if (c == '>')
        break;
    }
    if (p >= m_text.size())
    {
      error = "<" + name + " is cut short";
      return false;
    }
    // A tag that ends itself is not pushed and gives no leaf, but its parent now has a child.
    const bool empty = m_text[p - 1] == '/';
    at = p + 1;
    m_hasChild = true;
    if (empty)
      return true;
    m_open.push_back(name);
    m_hasChild = false;
    m_textStart = at;
    return true;
  }

  bool EndTag(std::string::size_type& at, std::string& error)
  {
    const std::string name = NameAt(at + 2);
    if (m_open.empty() || m_open.back() != name)
    {
      error = "</" + name + "> closes " + (m_open.empty() ? std::string("nothing") : "<" + m_open.back() + ">");
      return false;
    }
    // Only an element without child elements or CDATA is a leaf. With b inside a and the text 5 in
    // b, the end of b gives the leaf a/b with 5; it then sets m_hasChild, so the end of a gives
    // none.
    if (!m_hasChild)
    {
      std::string path;
      for (const std::string& part : m_open)
        path += (path.empty() ? "" : "/") + part;
      m_leaves.emplace_back(path, m_text.substr(m_textStart, at - m_textStart));
    }
    m_open.pop_back();
    m_hasChild = true;
    return Skip(at, ">", error);
  }

  const std::string& m_text;
  std::vector<std::string> m_open;
  std::vector<SLeaf> m_leaves;
  std::string::size_type m_textStart = 0;
  bool m_hasChild = true;
  int m_attributes = 0;
};

// The chunk's text up to its NUL.
std::string TextOf(const std::vector<unsigned char>& chunk)
{
  if (chunk.size() <= static_cast<std::size_t>(kPlugInChunkHeaderSize))
    return "";
  const char* text = reinterpret_cast<const char*>(chunk.data()) + kPlugInChunkHeaderSize;
  // strnlen stops at the chunk's end when no NUL comes before it.
  return std::string(text, strnlen(text, chunk.size() - kPlugInChunkHeaderSize));
}

std::vector<SLeaf> LeavesOf(const std::vector<unsigned char>& chunk)
{
  const std::string text = TextOf(chunk);
  CStateScan scan(text);
  std::string ignored;
  // An error only ends the scan early: the leaves found until then are still compared.
  scan.Run(ignored);
  return scan.GetLeaves();
}

} // namespace

bool ReadStateFile(const std::string& path, std::vector<unsigned char>& chunk, bool& isFileError,
                   std::string& error)
{
  std::string bytes;
  isFileError = true;
  if (!ReadInputFile(path, kMaxStateFileBytes, bytes, error))
    return false;
  // From here on a failure is the content's, not the file's; chunk is set only once every check
  // has passed.
  isFileError = false;
  const std::string prefix = "the state file '" + path + "' ";
  if (bytes.size() < static_cast<std::size_t>(kPlugInChunkHeaderSize) + 1 || bytes.back() != '\0')
  {
    error = prefix + "is cut short or damaged (it does not end where a state ends)";
    return false;
  }
  const std::string text = bytes.substr(static_cast<std::size_t>(kPlugInChunkHeaderSize));
  CStateScan scan(text);
  if (!scan.Run(error))
  {
    error = prefix + "is damaged: " + error;
    return false;
  }
  chunk.assign(bytes.begin(), bytes.end());
  return true;
}

std::string DescribeSkipped(const std::vector<unsigned char>& stored, const std::vector<unsigned char>& saved,
                            int limit)
{
  const std::vector<SLeaf> kept = LeavesOf(saved);
  const std::set<SLeaf> keptSet(kept.begin(), kept.end());
  std::string listed;
  int count = 0;
  for (const SLeaf& leaf : LeavesOf(stored))
  {
    // Path and text must both match, so a value that changed is listed as well as one that is
    // gone.
    if (keptSet.count(leaf) != 0)
      continue;
    // count goes on past limit to number the rest: with a limit of 2 and 5 leaves missing, two are
    // listed, then "and 3 more".
    if (count++ < limit)
      listed += (listed.empty() ? "" : ", ") + leaf.first + " = " + leaf.second;
  }
  if (count > limit)
    listed += " and " + std::to_string(count - limit) + " more";
  return listed.empty() ? "parts it does not know" : listed;
}

} // namespace WavelornHost
