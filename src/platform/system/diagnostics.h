#pragma once
// Diagnostics and warnings, one line per problem. Diagnostics are printed only when the user
// asked for them (--verbose, which calls SetDiagnostics(true), or LUMIVANE_DEBUG set to
// anything but "0"); warnings (a problem the user must hear of, such as settings that cannot
// be saved) always. Both go where the user can read them: standard error on a terminal, a
// pipe or a file; the systemd journal when standard error is the journal's stream or leads
// nowhere (/dev/null or closed, as for a program the desktop starts). Any thread.

#include <string_view>

namespace lumivane {

bool DiagnosticsEnabled();
void SetDiagnostics(bool on);
// Logs "lumivane: <line>" when diagnostics are on.
void Diagnose(std::string_view line);
// Logs "lumivane: <line>" as a warning, diagnostics on or off.
void Warn(std::string_view line);

// Whether lines for the file descriptor `fd` (standard error) go to the journal instead.
bool LogsGoToJournal(int fd);

}  // namespace lumivane
