#pragma once

// Notes for the person about files the plug-in could not take and does without (the global
// settings, the factory presets). They go to standard error, unless a CPluginNotes lives on the
// thread that tells them: a host adapter whose host has a message channel passes them on there.

#include <string>
#include <vector>

namespace Zentu::Audio::Plugin {

// text: whole sentences, without a line end.
void TellNote(const std::string& text);

// Keeps the notes told on the thread that made it while it lives.
class CPluginNotes
{
public:
  CPluginNotes();
  ~CPluginNotes();
  CPluginNotes(const CPluginNotes&) = delete;
  CPluginNotes& operator=(const CPluginNotes&) = delete;

  // The notes kept so far, in the order told; the collector is then empty.
  std::vector<std::string> Take();

private:
  friend void TellNote(const std::string& text);

  CPluginNotes* m_outer;
  std::vector<std::string> m_notes;
};

} // namespace Zentu::Audio::Plugin
