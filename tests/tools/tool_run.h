/*
 * Runs the lumivane-scene binary at LUMIVANE_SCENE_TOOL as a child process and inspects what it
 * produces. RunTool spawns it with the given arguments and extra environment and sends standard
 * output and error to one log file. It waits for the process, then returns the exit status and the
 * log's text. TempDir gives each test a fresh folder. ReadPng decodes a written frame into
 * 0x00RRGGBB pixels, and Frame.at, Near and Hex compare and print single pixels.
 */
#pragma once
// Running the real lumivane-scene binary (LUMIVANE_SCENE_TOOL) from tests:
// fresh temporary folders, its exit status and output, and the PNG frames it
// writes read back with the project's decoder.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gfxutil/image_decode.h"

extern char** environ;

namespace lumivane::tools::toolrun {

namespace fs = std::filesystem;

// A fresh folder under the test's temporary directory.
inline fs::path TempDir(const std::string& name) {
    // TEST_TMPDIR when set, else the system temporary directory; the process id keeps parallel
    // runs apart, and any earlier folder of that name is removed first.
    const char* base = std::getenv("TEST_TMPDIR");
    fs::path dir = fs::path(base != nullptr ? base : fs::temp_directory_path()) /
                   ("lumivane-tool-" + name + "-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// A file that cannot be opened reads as no bytes.
inline std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct ToolRun {
    int status = -1;     // exit status, -1 when it did not exit normally
    std::string output;  // standard output and error together
};

// Runs the tool with `args`, with `env` added to this process's environment.
inline ToolRun RunTool(const std::vector<std::string>& args,
                       const std::vector<std::string>& env = {}) {
    // One log per process under gtest's temporary directory; it is truncated on each run and
    // removed after reading.
    const fs::path log = fs::path(::testing::TempDir()) /
                         ("lumivane-tool-log-" + std::to_string(::getpid()) + ".txt");
    // argv[0] is the tool's path itself, which posix_spawn (not posix_spawnp) runs without a PATH
    // search.
    std::vector<std::string> argvText{LUMIVANE_SCENE_TOOL};
    argvText.insert(argvText.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : argvText) {
        // The pointers point into argvText's strings, which stay alive and are not resized until
        // the spawn is done.
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> envText(env);
    std::vector<char*> envp;
    // The added entries come before the inherited ones in the child's environment.
    for (std::string& entry : envText) {
        envp.push_back(entry.data());
    }
    for (char** entry = environ; *entry != nullptr; ++entry) {
        envp.push_back(*entry);
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Standard error is duplicated from the redirected standard output, so both streams go to the
    // log in the order written.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    ToolRun run;
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number instead of setting errno, hence strerror of its result;
    // status stays -1.
    if (spawned != 0) {
        run.output = std::string("cannot start the tool: ") + std::strerror(spawned);
        return run;
    }
    int wait = 0;
    // Only a normal exit sets the status; a child ended by a signal, or a failed wait, leaves -1.
    if (::waitpid(pid, &wait, 0) == pid && WIFEXITED(wait)) {
        run.status = WEXITSTATUS(wait);
    }
    const std::vector<std::uint8_t> text = ReadBytes(log);
    run.output.assign(text.begin(), text.end());
    fs::remove(log);
    return run;
}

// A decoded frame: 0x00RRGGBB per pixel, row 0 at the top.
struct Frame {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t at(std::uint32_t x, std::uint32_t y) const {
        // std::size_t{y} widens before multiplying, so the index does not wrap in 32 bits; the top
        // byte is masked off.
        return pixels[std::size_t{y} * width + x] & 0xFFFFFF;
    }
};

inline Frame ReadPng(const fs::path& path) {
    Frame frame;
    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    textures::TextureData data;
    std::string error;
    // On a decode failure the test is marked failed and an empty frame of width 0 comes back.
    if (!textures::decodePng(bytes, data, error)) {
        ADD_FAILURE() << path << ": " << error;
        return frame;
    }
    EXPECT_EQ(data.format, gfx::Format::X8R8G8B8) << "frames are RGB without alpha";
    frame.width = data.width;
    frame.height = data.height;
    frame.pixels.resize(std::size_t{data.width} * data.height);
    // Four bytes per pixel are copied from the first level, matching the X8R8G8B8 format checked
    // just above.
    std::memcpy(frame.pixels.data(), data.levels.at(0).data(), frame.pixels.size() * 4);
    return frame;
}

// Compares blue, green and red separately; e.g. 0x808080 against 0x7F7F7F with tolerance 4 differs
// by 1 per channel and passes.
inline bool Near(std::uint32_t actual, std::uint32_t expected, int tolerance = 2) {
    for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance) {
            return false;
        }
    }
    return true;
}

inline std::string Hex(std::uint32_t color) {
    char text[16];
    // Six upper-case hex digits of the colour, e.g. 0x7F7F7F prints as "0x7F7F7F".
    std::snprintf(text, sizeof text, "0x%06X", color & 0xFFFFFF);
    return text;
}

}  // namespace lumivane::tools::toolrun
