#pragma once
// What the stand-in has to tell the person using the program, rather than the program: the machine
// lacks what it needs to draw (fonts whose letters the text is in). Each is said at most once a
// process, as a sentence without a line end.
//
// A notice goes to standard error as it comes, unless the program said it keeps them: it then
// takes them (TakeNotices) to say in its own voice (its name before them, its quiet mode, its
// plug-in host's log). Thread-safe.

#include <string>
#include <vector>

namespace Win32StandIn {

// From here on, notices wait for TakeNotices; those standard error had stay said.
void KeepNotices();
// The notices kept since the last call, in the order they came.
std::vector<std::string> TakeNotices();

// Said by the stand-in's parts.
void Notify(std::string text);

} // namespace Win32StandIn
