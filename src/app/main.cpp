// lumivane: plays a scene as the desktop background.
//
// Start-up order: the login delay, the copy already running asked to quit,
// the wallpaper window, the settings, the graphics device, the scene (the
// document, its slides, the picture position), then the frame timer and the
// loop. Sound, the settings dialog, the tray icon and the desktop icons plug
// in at the places marked below.

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/cpu_budget.h"
#include "app/desktop_menus.h"
#include "app/frame_plan.h"
#include "app/player_sound.h"
#include "app/player_ui.h"
#include "app/scene_host.h"
#include "app/scene_source.h"
#include "app/settings.h"
#include "app/start_timeline.h"
#include "app/ui_texts.h"
#include "app/wallpaper_backend.h"
#include "desktop/desktop_icon_view.h"
#include "document/format_error.h"
#include "platform/gfx/gl_device.h"
#include "platform/system/control_client.h"
#include "platform/system/control_service.h"
#include "platform/system/diagnostics.h"
#include "platform/system/frame_loop.h"
#include "platform/system/process_cpu.h"
#include "platform/system/resource_module.h"
#include "platform/system/session_watch.h"
#include "platform/system/termination_signals.h"
#include "platform/ui/gtk_session.h"
#include "platform/ui/message_box.h"
#include "platform/ui/problem_message.h"

namespace lumivane {

std::span<const ModuleResource> PlayerResources();

namespace {

constexpr int kFailed = 1;
constexpr int kBadArguments = 2;
// The tray, the dialog and the desktop icons wait at most this long for the first frame.
constexpr int kRestOfStartUpAtTheLatestMs = 1000;

// Why the player cannot start or the command failed: on standard error, or in the journal
// when the desktop started the player and standard error leads nowhere.
int Fail(const std::string& message) {
    Warn(message);
    return kFailed;
}

// The one message a user sees when the scene cannot be played.
int SceneFailed() {
    ShowErrorMessage("Brevanta", "Cannot open file: Wrong file format.");
    return kFailed;
}

int SendCommand(PlayerCommand command) {
    const ControlCommand control = command == PlayerCommand::Quit      ? ControlCommand::kQuit
                                   : command == PlayerCommand::Suspend ? ControlCommand::kSuspend
                                   : command == PlayerCommand::Resume  ? ControlCommand::kResume
                                   : command == PlayerCommand::ShowSettings
                                       ? ControlCommand::kShowSettings
                                       : ControlCommand::kStatus;
    const ControlReply reply = SendControlCommand(control);
    if (!reply.ok) {
        return Fail(reply.error);
    }
    if (control == ControlCommand::kStatus) {
        std::printf(
            "state: %s\nframes: %llu\nframe rate: %.1f per second\n"
            "cost per frame: %.1f ms of CPU\n",
            reply.status.state.c_str(), static_cast<unsigned long long>(reply.status.frames),
            reply.status.framesPerSecond, reply.status.cpuMsPerFrame);
    }
    return 0;
}

int Play(const PlayerOptions& options, StartTimeline& timeline) {
    if (options.delayStart) {
        ::sleep(5);  // started at login: let the desktop settle first
        timeline.Mark("login delay");
    }
    const SessionBackend backend =
        ChooseBackend(options.backend, std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
    if (backend == SessionBackend::None) {
        return Fail(kNoDisplay);
    }
    // A scene file is checked before the running copy is asked to quit, so
    // that a mistyped name leaves the wallpaper that plays alone.
    std::optional<std::vector<std::uint8_t>> document;
    if (options.scene) {
        std::string why;
        document = ReadSceneFile(*options.scene, &why);
        if (!document) {
            Warn(why);
            return SceneFailed();
        }
    } else {
        document = OwnSceneDocument();
    }
    timeline.Mark("scene bytes");

    // First, so that it quiets the audio libraries before any thread starts
    // and goes after the scene.
    PlayerSound sound;
    // Read lazily; made here so the control handlers can use it.
    Settings settings;
    // Declared in the order they are made; each goes before what it uses.
    std::unique_ptr<WallpaperBackend> window;
    std::unique_ptr<gfx::Device> device;
    std::unique_ptr<SceneHost> host;
    std::unique_ptr<DS_Desktop> desktop;
    std::unique_ptr<DesktopMenus> desktopMenus;
    std::unique_ptr<FrameLoop> loop;
    std::unique_ptr<PlayerUi> ui;
    std::unique_ptr<SessionWatch> session;

    // Frames, their interval and the music follow whether anyone can see the
    // wallpaper, the power source and the settings; asked again on each change.
    FrameConditions conditions;
    bool musicPaused = false;
    // Frames come less often while they cost more than the CPU limit allows.
    CpuBudget budget;
    const auto replan = [&] {
        if (!window || !host) {
            return;
        }
        conditions.suspended = host->state() == HostState::Suspended;
        conditions.covered = window->unseen();
        if (session) {
            conditions.locked = session->state().locked;
            conditions.screenSaver = session->state().screenSaver;
            conditions.onBattery = session->state().onBattery;
        }
        conditions.intervalMs = settings.FrameIntervalMs();
        conditions.refreshHz = window->refreshHz();
        conditions.onBatterySetting = settings.OnBattery();
        conditions.pauseMusicSetting = settings.PauseMusic() != 0;
        budget.SetPercent(settings.CpuBudgetPercent());
        conditions.budgetIntervalMs = budget.intervalMs();
        const FramePlan plan = PlanFrames(conditions);
        host->PauseClock(!plan.frames, FrameLoop::Now());
        if (!plan.frames) {
            if (loop->Armed()) {
                loop->Stop();
                Diagnose("frames pause: nothing of the wallpaper can be seen, or on battery");
            }
        } else if (!loop->Armed() || loop->IntervalMs() != plan.intervalMs) {
            budget.Restart();
            loop->Arm(plan.intervalMs);
            Diagnose("frames every " + std::to_string(plan.intervalMs) + " ms");
        }
        if (plan.musicPaused != musicPaused) {
            musicPaused = plan.musicPaused;
            sound.PauseMusic(musicPaused);
        }
    };
    // The scene's size and where its frames go follow the monitors.
    const auto applyLayout = [&] {
        device->setPresentAreas(window->presentAreas());
        if (desktop) {
            desktop->SetCanvas(window->sceneWidth(), window->sceneHeight(), window->iconArea());
        }
        if (host) {
            host->Resize(window->sceneWidth(), window->sceneHeight());
        } else {
            device->reset(window->sceneWidth(), window->sceneHeight());
        }
    };
    const auto applyWindowChanges = [&](const BackendChanges& changes) {
        if (!host) {
            return;
        }
        if (changes.layout) {
            applyLayout();
            Diagnose("playing on " + window->describe());
        }
        if (changes.seen) {
            replan();
        }
    };
    // Window events first: the OpenGL context shares the connection and may
    // have queued some that the descriptor watch never sees.
    const auto handleWindowEvents = [&] {
        if (window && host) {
            applyWindowChanges(window->ProcessEvents());
        }
    };
    // What the first frame does not need (music, desktop icons, tray, dialog,
    // session watch, the other slides) starts after it is shown.
    bool restStarted = false;
    bool slidesPending = true;
    std::function<void()> startRest;
    loop = std::make_unique<FrameLoop>([&] {
        handleWindowEvents();
        if (host && loop->Armed() && window->ReadyForFrame()) {
            const bool first = host->frames() == 0;
            if (first) {
                timeline.Mark("waiting for the frame");
            }
            host->RenderFrame(FrameLoop::Now());
            if (first && host->frames() > 0) {
                const double shown = StartTimeline::Now();
                timeline.Mark("first frame", shown);
                Diagnose(timeline.Summary(shown));
                // The rest of start-up goes after the frame is on the screen.
                loop->CallOnceAfter(0, startRest);
            } else if (restStarted && slidesPending) {
                // The other slides' pictures and objects, one slide between two frames.
                slidesPending = host->StartNextSlide();
                budget.Restart();
            } else if (budget.Record(ProcessCpuSeconds(), FrameLoop::Now())) {
                replan();
            }
        }
        if (window) {
            applyWindowChanges(window->AfterFrame());
        }
    });

    // Ended by the system or from a terminal as by "Exit".
    int exitStatus = 0;
    const TerminationSignals signals([&](int) { loop->Quit(); });

    // The copy already running quits, and this one takes over.
    std::string error;
    const std::unique_ptr<ControlService> control = ControlService::Start(
        ControlHandlers{
            .quit = [&] { loop->Quit(); },
            .suspend =
                [&] {
                    if (host && host->state() == HostState::Running) {
                        host->Suspend(FrameLoop::Now());
                        sound.Stop();
                        musicPaused = false;
                        replan();
                        applyWindowChanges(window->Hide());
                        if (ui) {
                            ui->SetTrayIconVisible(false);
                        }
                    }
                },
            .resume =
                [&] {
                    if (host && host->state() == HostState::Suspended) {
                        try {
                            host->Resume(FrameLoop::Now());
                        } catch (const std::exception& failure) {
                            Diagnose(std::string("resuming failed: ") + failure.what());
                            SceneFailed();
                            exitStatus = kFailed;
                            loop->Quit();
                            return;
                        }
                        sound.Start();
                        if (const auto* music = host->audioFiles()) {
                            sound.StartMusic(*music);
                        }
                        applyWindowChanges(window->Show());
                        if (ui) {
                            ui->SetTrayIconVisible(true);
                        }
                        // A priority chosen while suspended takes effect now.
                        replan();
                    }
                },
            .status =
                [&] {
                    const bool suspended = host && host->state() == HostState::Suspended;
                    return PlayerStatus{
                        suspended ? "suspended" : "running", host ? host->frames() : 0,
                        loop->Armed() ? budget.framesPerSecond() : 0, budget.cpuMsPerFrame()};
                },
            .show_settings =
                [&] {
                    if (ui) {
                        ui->ShowDialog();
                    }
                },
            .name_lost = [&] { loop->Quit(); },
        },
        &error);
    if (!control) {
        return Fail(error);
    }
    timeline.Mark("session bus");

    window = OpenWallpaperBackend(backend, settings.Monitors(), &error);
    if (!window) {
        return Fail(error);
    }
    timeline.Mark("window");

    settings.SettleLanguage();
    sound.Start();
    sound.SetVolume(settings.SoundVolume(), settings.Mute() != 0);
    timeline.Mark("sound");

    gfx::GlContext* context = window->context();
    device = context != nullptr ? gfx::createGlDevice(*context) : nullptr;
    if (!device) {
        return Fail(
            "cannot draw: no OpenGL 3.3 on this display (Mesa's libgl1-mesa-dri and "
            "libegl-mesa0 provide it)");
    }
    applyLayout();
    timeline.Mark("device");
    Diagnose("playing on " + window->describe() + ", the scene at " +
             std::to_string(window->sceneWidth()) + " x " + std::to_string(window->sceneHeight()));

    if (!document) {
        return SceneFailed();
    }
    host = std::make_unique<SceneHost>(*device, *document);
    try {
        host->Start(FrameLoop::Now(), &timeline);
    } catch (const FormatError& format) {
        Diagnose(format.what());
        host.reset();
        return SceneFailed();
    }
    host->SetPicturePosition(settings.PicturePosition());
    host->SetIconSmoothing(settings.IconSmoothing() != 0);
    applyWindowChanges(window->Show());
    // Before GTK's own watch, which on Wayland aborts when the compositor is gone.
    loop->WatchInput(window->connectionFd(), handleWindowEvents, FrameLoop::WatchPriority::kHigh);
    timeline.Mark("window shown");

    // The desktop folder's icons over the scene, where the window can take their input.
    const auto showDesktopIcons = [&](bool shown) {
        desktop->SetShown(shown);
        if (shown) {
            window->SetInputHandlers([&](const PointerEvent& e) { desktop->OnPointer(e); },
                                     [&](const KeyEvent& e) { desktop->OnKey(e); });
            // A move the source asks for is made only within one file system, where it is a
            // rename; anything else is copied and the source is told so, keeping its files.
            window->SetDropHandlers(
                [&](const FileDrop& drop) {
                    const bool move = drop.move && desktop->folder().MovableByRename(drop.uris);
                    if (!desktop->Receive(drop.uris, move, drop.x, drop.y)) {
                        return DropOutcome::Refused;
                    }
                    return move ? DropOutcome::Moved : DropOutcome::Copied;
                },
                [](const std::string& text) { ui::ShowProblemMessage("Lumivane", text); });
        } else {
            window->SetInputHandlers({}, {});
            window->SetDropHandlers({}, {});
        }
    };
    startRest = [&] {
        if (restStarted) {
            return;
        }
        restStarted = true;
        const double restStart = StartTimeline::Now();
        if (host->state() == HostState::Running) {
            if (const auto* music = host->audioFiles()) {
                sound.StartMusic(*music);
            }
        }
        if (window->hostsDesktopIcons()) {
            ui::StartGtk();  // the icon theme of the display, and the menus
            desktop = std::make_unique<DS_Desktop>(desk::DesktopFolder::DefaultPath());
            desktopMenus =
                std::make_unique<DesktopMenus>(*desktop, settings, UiTexts::BuiltIn(), [&] {
                    if (ui) {
                        ui->ShowDialog();
                    }
                });
            desktop->SetActions(desktopMenus->Actions(
                [](const std::string& text) { ui::ShowProblemMessage("Lumivane", text); }));
            desktop->SetCanvas(window->sceneWidth(), window->sceneHeight(), window->iconArea());
            host->SetDesktop(desktop.get());
            showDesktopIcons(settings.DesktopIcons() != 0);
        }

        // The tray icon, its menu and the settings dialog (shown at start-up
        // unless the user said not to).
        PlayerControls controls{
            .set_picture_position = [&](int mode) { host->SetPicturePosition(mode); },
            .set_frame_interval = [&](int) { replan(); },
            .apply_sound = [&](int volume, bool mute) { sound.SetVolume(volume, mute); },
            .set_monitors = [&](int mode) { applyWindowChanges(window->SetMonitorMode(mode)); },
            .replan = replan,
            .set_icon_smoothing = [&](bool on) { host->SetIconSmoothing(on); },
            .desktop_icons_shown = {},
            .show_desktop_icons = {},
            .quit = [&] { loop->Quit(); },
        };
        if (desktop) {
            controls.desktop_icons_shown = [&] { return desktop->shown(); };
            controls.show_desktop_icons = [&](bool shown) {
                settings.SetDesktopIcons(shown ? 1 : 0);
                showDesktopIcons(shown);
            };
        }
        ui = std::make_unique<PlayerUi>(settings, std::move(controls));
        if (host->state() == HostState::Suspended) {
            ui->SetTrayIconVisible(false);
        }

        // Set after GTK has opened its display, which replaces the handler.
        window->ExitWhenTheDisplayIsLost([&sound] { sound.RemoveTemporaryFiles(); });
        ui::BeforeGtkLosesTheCompositor([&sound] { sound.RemoveTemporaryFiles(); });

        // The session's lock, screen saver and power source, as they change.
        session = std::make_unique<SessionWatch>(replan);
        replan();
        Diagnose("the rest of start-up took " +
                 std::to_string(std::lround((StartTimeline::Now() - restStart) * 1000)) + " ms");
    };

    window->ExitWhenTheDisplayIsLost([&sound] { sound.RemoveTemporaryFiles(); });
    replan();
    // Without frames (nothing of the wallpaper can be seen, or the desktop
    // does not ask for them yet) the rest starts anyway.
    loop->CallOnceAfter(kRestOfStartUpAtTheLatestMs, startRest);
    loop->Run();

    session.reset();
    ui.reset();  // the tray icon goes first
    if (desktop) {
        window->SetInputHandlers({}, {});
        window->SetDropHandlers({}, {});
        host->SetDesktop(nullptr);
        desktop->SetActions({});
        desktopMenus.reset();
        desktop.reset();
    }
    host.reset();
    sound.Stop();
    window->ExitWhenTheDisplayIsLost({});
    ui::BeforeGtkLosesTheCompositor({});
    return exitStatus;
}

}  // namespace
}  // namespace lumivane

int main(int argc, char** argv) {
    using namespace lumivane;
    StartTimeline timeline;
    PlayerOptions options;
    std::string error;
    if (!ParsePlayerOptions(std::vector<std::string>(argv + 1, argv + argc), options, &error)) {
        std::fprintf(stderr, "lumivane: %s\n%s", error.c_str(), kPlayerUsage);
        return kBadArguments;
    }
    if (options.command == PlayerCommand::Help) {
        std::fputs(kPlayerUsage, stdout);
        return 0;
    }
    if (options.command == PlayerCommand::Version) {
        std::printf("lumivane %s\n", LUMIVANE_VERSION);
        return 0;
    }
    if (options.verbose) {
        SetDiagnostics(true);
    }
    if (options.command != PlayerCommand::Play) {
        return SendCommand(options.command);
    }
    SetOwnResources(PlayerResources());
    try {
        return Play(options, timeline);
    } catch (const std::exception& failure) {
        // Whatever failed while starting (memory, a library), the user gets the one message.
        Diagnose(std::string("start-up failed: ") + failure.what());
        return SceneFailed();
    }
}
