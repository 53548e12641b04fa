#include "platform/system/diagnostics.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace lumivane {

namespace {
// Set from the environment on first use; --verbose switches it on.
bool& Enabled() {
    static bool enabled = [] {
        const char* value = std::getenv("LUMIVANE_DEBUG");
        return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
    }();
    return enabled;
}
}  // namespace

bool DiagnosticsEnabled() { return Enabled(); }

void SetDiagnostics(bool on) { Enabled() = on; }

void Diagnose(std::string_view line) {
    if (Enabled()) {
        std::fprintf(stderr, "lumivane: %.*s\n", static_cast<int>(line.size()), line.data());
    }
}

}  // namespace lumivane
