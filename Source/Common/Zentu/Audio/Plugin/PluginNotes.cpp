/*
 * Sends a note to the innermost collector on the calling thread, else to standard error.
 * Collectors chain through m_outer, so they must be destroyed in reverse order, each on the thread
 * that made it.
 */
#include "Zentu/Audio/Plugin/PluginNotes.h"

#include <cstdio>
#include <utility>

namespace Zentu::Audio::Plugin {

namespace {

thread_local CPluginNotes* t_collector = nullptr;

} // namespace

void TellNote(const std::string& text)
{
  if (t_collector != nullptr)
    t_collector->m_notes.push_back(text);
  else
    std::fprintf(stderr, "%s\n", text.c_str());
}

CPluginNotes::CPluginNotes() : m_outer(t_collector)
{
  t_collector = this;
}

CPluginNotes::~CPluginNotes()
{
  t_collector = m_outer;
}

std::vector<std::string> CPluginNotes::Take()
{
  return std::exchange(m_notes, {});
}

} // namespace Zentu::Audio::Plugin
