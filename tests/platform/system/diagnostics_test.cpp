// Where diagnostics and warnings go: standard error on a terminal, a pipe or a file; the
// journal when standard error is closed or /dev/null (a program the desktop started). A
// warning is written with diagnostics off; a diagnostic only with them on.

#include "platform/system/diagnostics.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace lumivane {
namespace {

TEST(Diagnostics, JournalOnlyWhenStandardErrorLeadsNowhere) {
    int pipe_ends[2];
    ASSERT_EQ(::pipe(pipe_ends), 0);
    EXPECT_FALSE(LogsGoToJournal(pipe_ends[1])) << "a pipe: someone reads it";
    ::close(pipe_ends[0]);
    ::close(pipe_ends[1]);

    const int terminal = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(terminal, 0);
    EXPECT_FALSE(LogsGoToJournal(terminal)) << "a terminal";
    ::close(terminal);

    const std::string file = ::testing::TempDir() + "lumivane-log-" + std::to_string(::getpid());
    const int regular = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    EXPECT_FALSE(LogsGoToJournal(regular)) << "a file";
    ::close(regular);
    std::filesystem::remove(file);

    const int null = ::open("/dev/null", O_WRONLY);
    EXPECT_TRUE(LogsGoToJournal(null)) << "/dev/null";
    ::close(null);
    EXPECT_TRUE(LogsGoToJournal(null)) << "a closed descriptor";
}

TEST(Diagnostics, WarningsAlwaysDiagnosticsOnlyWhenAskedFor) {
    const std::string file = ::testing::TempDir() + "lumivane-err-" + std::to_string(::getpid());
    std::fflush(stderr);
    const int saved = ::dup(STDERR_FILENO);
    const int out = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ::dup2(out, STDERR_FILENO);
    ::close(out);
    SetDiagnostics(false);
    Warn("the settings cannot be saved");
    Diagnose("a quiet detail");
    SetDiagnostics(true);
    Diagnose("a detail asked for");
    SetDiagnostics(false);
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::ifstream in(file);
    std::stringstream said;
    said << in.rdbuf();
    EXPECT_EQ(said.str(), "lumivane: the settings cannot be saved\nlumivane: a detail asked for\n");
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace lumivane
