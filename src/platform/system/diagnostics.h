#pragma once
// Diagnostics: one line on standard error per problem, and only when the user
// asked for them (--verbose, which calls SetDiagnostics(true), or
// LUMIVANE_DEBUG set to anything but "0"). Otherwise nothing is printed.

#include <string_view>

namespace lumivane {

bool DiagnosticsEnabled();
void SetDiagnostics(bool on);
// Prints "lumivane: <line>" when diagnostics are on.
void Diagnose(std::string_view line);

}  // namespace lumivane
