#include "platform/audio/library_logs.h"

#include <dlfcn.h>

#include <cstdlib>

#include "platform/system/diagnostics.h"

namespace lumivane::audio {

namespace {

void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

using AlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using SetAlsaErrorHandler = int (*)(AlsaErrorHandler);

}  // namespace

void QuietAudioLibraries() {
    static bool done = false;
    if (done || DiagnosticsEnabled()) {
        return;
    }
    done = true;
    // OpenAL Soft reads its log level when it is first used; a level the user
    // chose is kept.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    // ALSA is loaded by OpenAL Soft and GStreamer; its handler is process-wide.
    // The library stays loaded for the life of the process.
    if (void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL)) {
        if (void* symbol = dlsym(alsa, "snd_lib_error_set_handler")) {
            reinterpret_cast<SetAlsaErrorHandler>(symbol)(&IgnoreAlsaError);
        }
    }
}

}  // namespace lumivane::audio
