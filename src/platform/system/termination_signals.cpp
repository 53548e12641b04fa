/*
 * Turns SIGTERM, SIGINT and SIGHUP into calls of one handler on the thread-default GLib main
 * context. Each signal gets its own GLib unix signal source, whose callback data (a Watch) points
 * at the stored handler and names the signal. The destructor finds those sources again by id in
 * the same context, so it must run on the thread that built the object.
 */
#include "platform/system/termination_signals.h"

#include <glib-unix.h>
#include <glib.h>

#include <csignal>
#include <utility>

namespace lumivane {

namespace {

struct Watch {
    std::function<void(int)>* handler;
    int signal;
};

gboolean OnSignal(gpointer data) {
    const auto* watch = static_cast<Watch*>(data);
    (*watch->handler)(watch->signal);
    // Continuing keeps the source, so a second signal is reported as well.
    return G_SOURCE_CONTINUE;
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> on_signal)
    : on_signal_(std::move(on_signal)) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        GSource* source = g_unix_signal_source_new(signal);
        g_source_set_callback(source, &OnSignal, new Watch{&on_signal_, signal},
                              [](gpointer data) { delete static_cast<Watch*>(data); });
        sources_.push_back(g_source_attach(source, g_main_context_get_thread_default()));
        // Once attached, the context holds its own reference; the id is kept to find the source
        // later.
        g_source_unref(source);
    }
}

TerminationSignals::~TerminationSignals() {
    GMainContext* context = g_main_context_get_thread_default();
    for (unsigned id : sources_) {
        // A source no longer in the context yields null and is skipped; destroying one also frees
        // its Watch.
        if (GSource* source = g_main_context_find_source_by_id(context, id)) {
            g_source_destroy(source);
        }
    }
}

}  // namespace lumivane
