#pragma once
// Sound effects on the default audio output (OpenAL Soft underneath): a master
// level, the "primary buffer", and secondary buffers of PCM samples that play
// once or loop, each with its own volume and pan. Levels are hundredths of a
// decibel (levels.h); pan runs from -10000 (left only) through 0 (both sides
// at full level) to 10000 (right only), attenuating the other side.
//
// Main thread only. Nothing here fails loudly: without an output device the
// device is off, its buffers are empty and every call on them does nothing
// (reported only through Diagnose). Buffers keep the output open while they
// live, so they may outlive the SoundDevice that made them.

#include <cstdint>
#include <memory>
#include <span>

#include "platform/audio/pcm_format.h"

namespace lumivane::audio {

struct OutputContext;

// A secondary buffer: a counted handle, copies share the same sound. A
// default-constructed (empty) buffer does nothing.
class SoundBuffer {
  public:
    SoundBuffer();
    ~SoundBuffer();
    SoundBuffer(const SoundBuffer&);
    SoundBuffer& operator=(const SoundBuffer&);
    SoundBuffer(SoundBuffer&&) noexcept;
    SoundBuffer& operator=(SoundBuffer&&) noexcept;

    bool empty() const { return state_ == nullptr; }

    // Plays from the current position, to the end or looping; a buffer that
    // is already playing keeps its position and takes the new looping flag.
    void Play(bool looping);
    // Stops and keeps the position.
    void Stop();
    // Moves the position to the start; a playing buffer plays on from there.
    // False for an empty buffer.
    bool Rewind();
    bool IsPlaying() const;

    // Clamped to -10000 ... 0 and -10000 ... 10000.
    void SetVolume(std::int32_t level);
    void SetPan(std::int32_t pan);
    std::int32_t volume() const;
    std::int32_t pan() const;

  private:
    friend class SoundDevice;
    struct State;
    explicit SoundBuffer(std::shared_ptr<State> state);

    std::shared_ptr<State> state_;
};

class SoundDevice {
  public:
    // Opens the default output and starts the primary buffer at full level.
    SoundDevice();
    ~SoundDevice();
    SoundDevice(const SoundDevice&) = delete;
    SoundDevice& operator=(const SoundDevice&) = delete;

    // False when no output could be opened: sound stays off.
    bool available() const { return output_ != nullptr; }

    // A buffer holding a copy of `samples` (whole frames of `format`); empty
    // when the device is off, the format is not playable or there are no
    // samples.
    SoundBuffer CreateBuffer(const PcmFormat& format, std::span<const std::uint8_t> samples);

    // The primary buffer's volume: scales everything the device plays.
    void SetMasterVolume(std::int32_t level);
    std::int32_t masterVolume() const { return masterVolume_; }

    // Stop pauses the output (buffers keep their state, nothing is mixed, no
    // processor time is spent); Start resumes it.
    void Start();
    void Stop();
    bool running() const { return running_; }

  private:
    std::shared_ptr<OutputContext> output_;
    std::int32_t masterVolume_ = 0;
    bool running_ = false;
};

}  // namespace lumivane::audio
