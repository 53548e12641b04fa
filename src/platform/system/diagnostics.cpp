/*
 * Decides whether debug lines are printed and routes each line to the systemd journal or to
 * standard error. Enabled holds a flag read from LUMIVANE_DEBUG on first use and overwritten by
 * SetDiagnostics; Diagnose checks it, Warn ignores it, and both hand their line to Log, which asks
 * LogsGoToJournal about standard error.
 */
#include "platform/system/diagnostics.h"

#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace lumivane {

namespace {

// Set from the environment on first use; --verbose switches it on.
bool& Enabled() {
    // The lambda runs once, on the first call: LUMIVANE_DEBUG=1 turns diagnostics on,
    // LUMIVANE_DEBUG=0 leaves them off.
    static bool enabled = [] {
        const char* value = std::getenv("LUMIVANE_DEBUG");
        return value != nullptr && *value != '\0' && std::strcmp(value, "0") != 0;
    }();
    return enabled;
}

// Compares device numbers, so any character device that is /dev/null counts, whatever its path.
bool IsDevNull(const struct stat& info) {
    struct stat null_info {};
    return S_ISCHR(info.st_mode) && ::stat("/dev/null", &null_info) == 0 &&
           info.st_rdev == null_info.st_rdev;
}

void Log(GLogLevelFlags level, std::string_view line) {
    const std::string text = "lumivane: " + std::string(line);
    if (LogsGoToJournal(STDERR_FILENO)) {
        // Journal priority 4 for warnings, 7 for debug lines.
        const char* priority = level == G_LOG_LEVEL_WARNING ? "4" : "7";
        const GLogField fields[] = {
            {"MESSAGE", text.c_str(), -1},
            {"PRIORITY", priority, -1},
            {"GLIB_DOMAIN", "lumivane", -1},
            {"SYSLOG_IDENTIFIER", "lumivane", -1},
        };
        // If the journal does not take the line, it falls through to standard error.
        if (g_log_writer_journald(level, fields, G_N_ELEMENTS(fields), nullptr) ==
            G_LOG_WRITER_HANDLED) {
            return;
        }
    }
    std::fprintf(stderr, "%s\n", text.c_str());
}

}  // namespace

bool LogsGoToJournal(int fd) {
    if (::isatty(fd) != 0) {
        return false;
    }
    if (g_log_writer_is_journald(fd)) {
        return true;
    }
    struct stat info {};
    // A failing fstat, as for a closed descriptor, counts as leading nowhere.
    return ::fstat(fd, &info) != 0 || IsDevNull(info);
}

bool DiagnosticsEnabled() {
    return Enabled();
}

void SetDiagnostics(bool on) {
    Enabled() = on;
}

void Diagnose(std::string_view line) {
    if (Enabled()) {
        Log(G_LOG_LEVEL_DEBUG, line);
    }
}

void Warn(std::string_view line) {
    Log(G_LOG_LEVEL_WARNING, line);
}

}  // namespace lumivane
