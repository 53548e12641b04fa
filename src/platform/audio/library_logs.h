#pragma once
// The audio libraries write their own complaints to standard error (ALSA when
// there is no sound card, OpenAL Soft when a backend fails). Unless the user
// asked for diagnostics, this keeps them quiet. Call it before the first use
// of OpenAL or GStreamer; repeated calls do nothing. Main thread only.

namespace lumivane::audio {

void QuietAudioLibraries();

}  // namespace lumivane::audio
