#include "platform/audio/music_player.h"

#include <gst/gst.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "platform/audio/levels.h"
#include "platform/audio/library_logs.h"
#include "platform/system/diagnostics.h"

namespace lumivane::audio {

namespace {

// playbin's flags: audio only, with the volume applied in software so that it
// acts the same on every output.
constexpr guint kPlayAudio = 1u << 1;
constexpr guint kPlaySoftVolume = 1u << 4;

// Music comes from scene documents, so only the parsers and decoders of the formats scenes
// carry may read it: WAV (PCM), Ogg Vorbis, Opus, FLAC and MP3 with its tags. Every other
// element GStreamer would plug in for a file (any installed plugin) is skipped.
constexpr std::string_view kAllowedElements[] = {
    "wavparse",                                                   // WAV
    "oggdemux",       "vorbisparse",    "vorbisdec",              // Ogg Vorbis
    "opusparse",      "opusdec",                                  // Opus
    "flacparse",      "flacdec",                                  // FLAC
    "mpegaudioparse", "mpg123audiodec", "id3demux",  "apedemux",  // MP3 and its tags
};

// decodebin's GstAutoplugSelectResult, whose C type is not in a public header.
constexpr gint kAutoplugTry = 0;
constexpr gint kAutoplugSkip = 2;

gint OnAutoplugSelect(GstElement*, GstPad*, GstCaps*, GstElementFactory* factory, gpointer) {
    const std::string_view name = gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory));
    const bool allowed = std::find(std::begin(kAllowedElements), std::end(kAllowedElements),
                                   name) != std::end(kAllowedElements);
    if (!allowed) {
        Diagnose("music: not decoded with " + std::string(name) +
                 " (only WAV, Vorbis, Opus, FLAC and MP3 are played)");
    }
    return allowed ? kAutoplugTry : kAutoplugSkip;
}

// playbin plugs a decodebin in for each file; its choices go through the allow-list.
void OnElementAdded(GstBin*, GstBin*, GstElement* element, gpointer) {
    GstElementFactory* factory = gst_element_get_factory(element);
    if (factory != nullptr &&
        std::string_view(gst_plugin_feature_get_name(GST_PLUGIN_FEATURE(factory))) == "decodebin") {
        g_signal_connect(element, "autoplug-select", G_CALLBACK(&OnAutoplugSelect), nullptr);
    }
}

struct GErrorFree {
    void operator()(GError* error) const { g_error_free(error); }
};
using ErrorPtr = std::unique_ptr<GError, GErrorFree>;

bool InitGStreamer() {
    static const bool ready = [] {
        GError* raw = nullptr;
        if (gst_init_check(nullptr, nullptr, &raw) == FALSE) {
            ErrorPtr error(raw);
            Diagnose(std::string("no music: GStreamer cannot start (") +
                     (error ? error->message : "unknown error") + ")");
            return false;
        }
        return true;
    }();
    return ready;
}

}  // namespace

struct MusicPlayer::Impl {
    GstElement* playbin = nullptr;
    GstBus* bus = nullptr;
    GSource* watch = nullptr;
    GMainContext* context = nullptr;
    std::string file;  // the file last started, for diagnostics

    Impl() = default;
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;
    ~Impl() {
        if (playbin != nullptr) {
            gst_element_set_state(playbin, GST_STATE_NULL);
        }
        if (watch != nullptr) {
            g_source_destroy(watch);
            g_source_unref(watch);
        }
        if (bus != nullptr) {
            gst_object_unref(bus);
        }
        if (playbin != nullptr) {
            gst_object_unref(playbin);
        }
        if (context != nullptr) {
            g_main_context_unref(context);
        }
    }

    // Back to the null state: the streaming threads are joined and the file's
    // elements are let go, so nothing more is posted for the file played so
    // far; what it posted already is dropped. (The ready state is not enough:
    // a file that failed before it prerolled starts again there.)
    void Reset() const {
        gst_element_set_state(playbin, GST_STATE_NULL);
        gst_bus_set_flushing(bus, TRUE);
        gst_bus_set_flushing(bus, FALSE);
    }

    // A start that failed travels as one error message, like a failure while
    // playing: GStreamer's own reason when it posted one, else `text`.
    void FailStart(const char* text) const {
        GstMessage* reason = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
        Reset();
        if (reason == nullptr) {
            GError* error = g_error_new_literal(GST_CORE_ERROR, GST_CORE_ERROR_FAILED, text);
            reason = gst_message_new_error(GST_OBJECT_CAST(playbin), error, nullptr);
            g_error_free(error);
        }
        gst_bus_post(bus, reason);
    }

    static gboolean OnBusMessage(GstBus*, GstMessage* message, gpointer data) {
        auto* player = static_cast<MusicPlayer*>(data);
        switch (GST_MESSAGE_TYPE(message)) {
            case GST_MESSAGE_EOS:
                player->OnEvent(MusicEvent::kEndOfStream);
                break;
            case GST_MESSAGE_ERROR: {
                GError* raw = nullptr;
                gchar* debug = nullptr;
                gst_message_parse_error(message, &raw, &debug);
                ErrorPtr error(raw);
                g_free(debug);
                Diagnose("music: " + player->impl_->file + " cannot be played (" +
                         (error ? error->message : "unknown error") + ")");
                player->impl_->Reset();
                player->OnEvent(MusicEvent::kError);
                break;
            }
            default:
                break;
        }
        return G_SOURCE_CONTINUE;
    }
};

MusicPlayer::MusicPlayer(const MusicPlayerOptions& options) {
    QuietAudioLibraries();
    if (!InitGStreamer()) {
        return;
    }
    auto impl = std::make_unique<Impl>();
    impl->playbin = gst_element_factory_make("playbin", nullptr);
    if (impl->playbin == nullptr) {
        Diagnose(
            "no music: GStreamer's playbin is missing (install gstreamer1.0-plugins-base and "
            "gstreamer1.0-plugins-good)");
        return;
    }
    gst_object_ref_sink(impl->playbin);
    // playbin3 (GST_PLAY_USE_PLAYBIN3) plugs decoders without asking: no allow-list, no music.
    if (std::string_view(G_OBJECT_TYPE_NAME(impl->playbin)) != "GstPlayBin") {
        Diagnose("no music: GStreamer's playbin3 is in use; unset GST_PLAY_USE_PLAYBIN3");
        return;
    }
    g_signal_connect(impl->playbin, "deep-element-added", G_CALLBACK(&OnElementAdded), nullptr);
    g_object_set(impl->playbin, "flags", kPlayAudio | kPlaySoftVolume, nullptr);
    if (!options.audioSink.empty()) {
        GError* raw = nullptr;
        GstElement* sink = gst_parse_bin_from_description(options.audioSink.c_str(), TRUE, &raw);
        ErrorPtr error(raw);
        if (sink == nullptr || error) {
            Diagnose("no music: the audio output \"" + options.audioSink + "\" cannot be made (" +
                     (error ? error->message : "unknown error") + ")");
            if (sink != nullptr) {
                gst_object_unref(gst_object_ref_sink(sink));
            }
            return;
        }
        g_object_set(impl->playbin, "audio-sink", sink, nullptr);
    }
    impl->bus = gst_element_get_bus(impl->playbin);
    impl->context = g_main_context_ref_thread_default();
    impl->watch = gst_bus_create_watch(impl->bus);
    g_source_set_callback(
        impl->watch,
        reinterpret_cast<GSourceFunc>(reinterpret_cast<void (*)()>(&Impl::OnBusMessage)), this,
        nullptr);
    g_source_attach(impl->watch, impl->context);
    impl_ = std::move(impl);
    SetVolume(volume_);
}

MusicPlayer::~MusicPlayer() = default;

void MusicPlayer::Play(const std::filesystem::path& file) {
    if (!impl_) {
        return;
    }
    impl_->Reset();
    impl_->file = file.string();
    gchar* uri = gst_filename_to_uri(file.c_str(), nullptr);
    if (uri == nullptr) {
        impl_->FailStart("its name cannot be made into a URI");
        return;
    }
    g_object_set(impl_->playbin, "uri", uri, nullptr);
    g_free(uri);
    if (gst_element_set_state(impl_->playbin, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        impl_->FailStart("the audio output does not start");
    }
}

void MusicPlayer::Stop() {
    if (impl_) {
        impl_->Reset();
    }
}

void MusicPlayer::SetPaused(bool paused) {
    if (!impl_) {
        return;
    }
    GstState current = GST_STATE_NULL;
    GstState pending = GST_STATE_VOID_PENDING;
    gst_element_get_state(impl_->playbin, &current, &pending, 0);
    // A stopped or failed pipeline stays so.
    if ((pending != GST_STATE_VOID_PENDING ? pending : current) >= GST_STATE_PAUSED) {
        gst_element_set_state(impl_->playbin, paused ? GST_STATE_PAUSED : GST_STATE_PLAYING);
    }
}

void MusicPlayer::SetVolume(std::int32_t level) {
    volume_ = std::clamp(level, kSilence, kFullLevel);
    if (impl_) {
        g_object_set(impl_->playbin, "volume", static_cast<gdouble>(AmplitudeOf(volume_)), nullptr);
    }
}

double MusicPlayer::PipelineVolume() const {
    gdouble value = 0;
    if (impl_) {
        g_object_get(impl_->playbin, "volume", &value, nullptr);
    }
    return value;
}

std::filesystem::path MusicPlayer::CurrentFile() const {
    if (!impl_) {
        return {};
    }
    GstState state = GST_STATE_NULL;
    gst_element_get_state(impl_->playbin, &state, nullptr, 0);
    if (state < GST_STATE_PAUSED && GST_STATE_PENDING(impl_->playbin) < GST_STATE_PAUSED) {
        return {};
    }
    gchar* uri = nullptr;
    g_object_get(impl_->playbin, "current-uri", &uri, nullptr);
    if (uri == nullptr) {
        return {};
    }
    gchar* name = g_filename_from_uri(uri, nullptr, nullptr);
    g_free(uri);
    std::filesystem::path file = name != nullptr ? name : "";
    g_free(name);
    return file;
}

void MusicPlayer::OnEvent(MusicEvent event) {
    if (handler_) {
        handler_(event);
    }
}

}  // namespace lumivane::audio
