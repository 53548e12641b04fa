/*
 * Opens one OpenAL output and builds sound buffers on it. SoundDevice's constructor opens the
 * device and context and wraps them in a shared OutputContext. CreateBuffer splits the PCM samples
 * into a left and a right stereo buffer, each fed to its own source, and returns a SoundBuffer
 * that holds this state. Every call first makes the buffer's own context current, because OpenAL
 * calls act on the current context. Volume and pan live in the state and become the two source
 * gains; the master volume is the listener gain.
 */
#include "platform/audio/sound_device.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/levels.h"
#include "platform/audio/library_logs.h"
#include "platform/system/diagnostics.h"

namespace lumivane::audio {

// The open output: device and context, closed when the device and the last
// buffer have let go of it.
struct OutputContext {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    // Filled only when the device offers ALC_SOFT_pause_device.
    LPALCDEVICEPAUSESOFT pause = nullptr;
    LPALCDEVICERESUMESOFT resume = nullptr;

    OutputContext() = default;
    OutputContext(const OutputContext&) = delete;
    OutputContext& operator=(const OutputContext&) = delete;
    // Unsets the context if it is current, destroys it, and only then closes its device.
    ~OutputContext() {
        if (alcGetCurrentContext() == context) {
            alcMakeContextCurrent(nullptr);
        }
        alcDestroyContext(context);
        alcCloseDevice(device);
    }
    // Several outputs may be open (tests open one after another); calls go
    // to the current context.
    void MakeCurrent() const {
        if (alcGetCurrentContext() != context) {
            alcMakeContextCurrent(context);
        }
    }
};

// Pan is done per side: OpenAL's own panning is constant-power and would
// lower a centred sound by 3 dB. Each side of the sound is a stereo buffer
// with the other channel silent, played by its own source straight to the
// output channels, and the two sources start and stop together.
struct SoundBuffer::State {
    // Keeps the output open while this state exists, so the destructor can still make the context
    // current.
    std::shared_ptr<OutputContext> output;
    // Index 0 is the left side and 1 the right, for buffers and sources alike.
    ALuint buffers[2] = {0, 0};
    ALuint sources[2] = {0, 0};
    std::int32_t volume = kFullLevel;
    std::int32_t pan = 0;

    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State() {
        output->MakeCurrent();
        alDeleteSources(2, sources);
        alDeleteBuffers(2, buffers);
    }

    // For example, volume 0 and pan 2000 give a left gain of 10^(-2000/2000) = 0.1 and a right
    // gain of 1; pan 0 leaves both at the volume's amplitude.
    void ApplyGains() const {
        const float gain = AmplitudeOf(volume);
        // A positive pan attenuates the left side, a negative one the right.
        const float left = gain * (pan > 0 ? AmplitudeOf(-pan) : 1.0f);
        const float right = gain * (pan < 0 ? AmplitudeOf(pan) : 1.0f);
        alSourcef(sources[0], AL_GAIN, left);
        alSourcef(sources[1], AL_GAIN, right);
    }
    // Only the first source is asked, because every call starts, pauses and rewinds both sources
    // together.
    ALint SourceState() const {
        ALint value = AL_INITIAL;
        alGetSourcei(sources[0], AL_SOURCE_STATE, &value);
        return value;
    }
};

namespace {

// One side of the sound as interleaved stereo: `side` 0 keeps the left
// channel (a mono sound's only channel) on the left, 1 the right one on the
// right; the other channel holds silence.
std::vector<std::uint8_t> SideSamples(const PcmFormat& format, std::span<const std::uint8_t> in,
                                      int side) {
    // For example, 16-bit stereo has 2 bytes per sample and 4 per frame, so 8 input bytes are 2
    // frames and give 8 output bytes; side 1 copies bytes 2 and 3 of each frame into the right
    // slot. A trailing partial frame is dropped by the division.
    const std::size_t bytesPerSample = format.bitsPerSample / 8;
    const std::size_t frameBytes = format.FrameBytes();
    const std::size_t frames = in.size() / frameBytes;
    // Silence is the midpoint of the sample type: 0x80 for unsigned 8-bit and 0 for signed 16-bit,
    // and every byte of the silent channel is filled with it.
    const std::uint8_t silence = format.bitsPerSample == 8 ? 0x80 : 0x00;
    std::vector<std::uint8_t> out(frames * 2 * bytesPerSample, silence);
    // A mono sound has only channel 0, so both sides read it and differ only in the output slot
    // they fill.
    const std::size_t channel = format.channels == 2 ? static_cast<std::size_t>(side) : 0;
    for (std::size_t f = 0; f < frames; ++f) {
        const std::uint8_t* from = in.data() + f * frameBytes + channel * bytesPerSample;
        std::uint8_t* to = out.data() + (f * 2 + static_cast<std::size_t>(side)) * bytesPerSample;
        std::copy_n(from, bytesPerSample, to);
    }
    return out;
}

}  // namespace

SoundBuffer::SoundBuffer() = default;
SoundBuffer::~SoundBuffer() = default;
SoundBuffer::SoundBuffer(const SoundBuffer&) = default;
SoundBuffer& SoundBuffer::operator=(const SoundBuffer&) = default;
SoundBuffer::SoundBuffer(SoundBuffer&&) noexcept = default;
SoundBuffer& SoundBuffer::operator=(SoundBuffer&&) noexcept = default;
SoundBuffer::SoundBuffer(std::shared_ptr<State> state) : state_(std::move(state)) {}

// Looping is set on both sources on each call. A sound that is already playing keeps its position,
// and a paused one resumes where it stopped.
void SoundBuffer::Play(bool looping) {
    if (!state_) {
        return;
    }
    state_->output->MakeCurrent();
    for (ALuint source : state_->sources) {
        alSourcei(source, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
    }
    if (state_->SourceState() != AL_PLAYING) {
        alSourcePlayv(2, state_->sources);
    }
}

void SoundBuffer::Stop() {
    if (!state_) {
        return;
    }
    state_->output->MakeCurrent();
    if (state_->SourceState() == AL_PLAYING) {
        // Pausing rather than stopping keeps the position, so the next Play continues from it;
        // Rewind goes back to the start.
        alSourcePausev(2, state_->sources);
    }
}

bool SoundBuffer::Rewind() {
    if (!state_) {
        return false;
    }
    state_->output->MakeCurrent();
    const bool playing = state_->SourceState() == AL_PLAYING;
    // Rewinding sets both sources to the initial state, which halts them, so a sound that was
    // playing is started again from the beginning.
    alSourceRewindv(2, state_->sources);
    if (playing) {
        alSourcePlayv(2, state_->sources);
    }
    // The error flag also holds any earlier unread failure on this context, not only the rewind's.
    return alGetError() == AL_NO_ERROR;
}

bool SoundBuffer::IsPlaying() const {
    if (!state_) {
        return false;
    }
    state_->output->MakeCurrent();
    return state_->SourceState() == AL_PLAYING;
}

void SoundBuffer::SetVolume(std::int32_t level) {
    if (!state_) {
        return;
    }
    state_->volume = std::clamp(level, kSilence, kFullLevel);
    state_->output->MakeCurrent();
    state_->ApplyGains();
}

void SoundBuffer::SetPan(std::int32_t pan) {
    if (!state_) {
        return;
    }
    state_->pan = std::clamp(pan, -10000, 10000);
    state_->output->MakeCurrent();
    state_->ApplyGains();
}

std::int32_t SoundBuffer::volume() const {
    return state_ ? state_->volume : kSilence;
}

std::int32_t SoundBuffer::pan() const {
    return state_ ? state_->pan : 0;
}

SoundDevice::SoundDevice() {
    QuietAudioLibraries();
    // On any failure here, output_ stays empty: CreateBuffer then gives empty buffers, and Start,
    // Stop and SetMasterVolume touch no device.
    ALCdevice* device = alcOpenDevice(nullptr);
    if (device == nullptr) {
        Diagnose(
            "no sound: the audio output cannot be opened (is a sound server such as PipeWire or "
            "PulseAudio running?); the scene plays without sound effects");
        return;
    }
    ALCcontext* context = alcCreateContext(device, nullptr);
    if (context == nullptr || alcMakeContextCurrent(context) == ALC_FALSE) {
        Diagnose("no sound: the audio output " +
                 std::string(alcGetString(device, ALC_DEVICE_SPECIFIER)) +
                 " refuses to play; the scene plays without sound effects");
        if (context != nullptr) {
            alcDestroyContext(context);
        }
        alcCloseDevice(device);
        return;
    }
    auto output = std::make_shared<OutputContext>();
    output->device = device;
    output->context = context;
    if (alcIsExtensionPresent(device, "ALC_SOFT_pause_device") == ALC_TRUE) {
        output->pause =
            reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(device, "alcDevicePauseSOFT"));
        output->resume = reinterpret_cast<LPALCDEVICERESUMESOFT>(
            alcGetProcAddress(device, "alcDeviceResumeSOFT"));
    }
    if (alIsExtensionPresent("AL_SOFT_direct_channels") != AL_TRUE) {
        Diagnose("no sound: OpenAL Soft 1.15 or later is needed for sound effects");
        // Returning here destroys the local OutputContext, which closes the context and device
        // just opened.
        return;
    }
    output_ = std::move(output);
    // The device plays as soon as it is open, so it starts out counted as running.
    running_ = true;
    Diagnose("sound effects play on " + std::string(alcGetString(device, ALC_DEVICE_SPECIFIER)));
}

SoundDevice::~SoundDevice() = default;

SoundBuffer SoundDevice::CreateBuffer(const PcmFormat& format,
                                      std::span<const std::uint8_t> samples) {
    // Rejected when there is no output, when the layout cannot be played, or when there are fewer
    // bytes than one frame; each case gives an empty SoundBuffer.
    if (!output_ || !format.Playable() || samples.size() < format.FrameBytes()) {
        return {};
    }
    output_->MakeCurrent();
    alGetError();  // start from a clean error state
    auto state = std::make_shared<SoundBuffer::State>();
    state->output = output_;
    alGenBuffers(2, state->buffers);
    alGenSources(2, state->sources);
    // On failure the state is dropped on return, and its destructor deletes the names that were
    // generated.
    if (alGetError() != AL_NO_ERROR) {
        Diagnose("a sound cannot be played: the audio output has no room for more sounds");
        return {};
    }
    // Each side buffer is interleaved stereo whatever the source layout, so only the sample width
    // picks the format.
    const ALenum alFormat = format.bitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
    for (int side = 0; side < 2; ++side) {
        const std::vector<std::uint8_t> data = SideSamples(format, samples, side);
        alBufferData(state->buffers[side], alFormat, data.data(), static_cast<ALsizei>(data.size()),
                     static_cast<ALsizei>(format.sampleRate));
        const ALuint source = state->sources[side];
        alSourcei(source, AL_BUFFER, static_cast<ALint>(state->buffers[side]));
        // Direct channels send each stereo channel straight to the matching output channel,
        // unspatialised, so the silent channel adds nothing to the other side.
        alSourcei(source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    }
    // The first gains: full volume and a centred pan give 1 on both sources.
    state->ApplyGains();
    if (alGetError() != AL_NO_ERROR) {
        Diagnose("a sound cannot be played: the audio output refuses its samples");
        return {};
    }
    return SoundBuffer(std::move(state));
}

void SoundDevice::SetMasterVolume(std::int32_t level) {
    // The listener gain scales every source of this context, on top of each buffer's own gains.
    masterVolume_ = std::clamp(level, kSilence, kFullLevel);
    if (output_) {
        output_->MakeCurrent();
        alListenerf(AL_GAIN, AmplitudeOf(masterVolume_));
    }
}

void SoundDevice::Start() {
    if (output_ && !running_) {
        // Without the pause extension the device keeps playing, and only the flag changes.
        if (output_->resume != nullptr) {
            output_->resume(output_->device);
        }
        running_ = true;
    }
}

void SoundDevice::Stop() {
    if (output_ && running_) {
        if (output_->pause != nullptr) {
            output_->pause(output_->device);
        }
        running_ = false;
    }
}

}  // namespace lumivane::audio
