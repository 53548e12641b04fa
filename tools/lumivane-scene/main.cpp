// lumivane-scene: makes and inspects scene documents.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "document/archive_reader.h"
#include "classes_command.h"
#include "document/format_error.h"
#include "platform/system/appended_scene.h"
#include "platform/system/autostart.h"
#include "platform/system/regular_file.h"
#include "platform/system/replace_file.h"
#include "preview_command.h"
#include "render_command.h"
#include "sample_document.h"
#include "starter_scene.h"
#include "scene/scene_document.h"
#include "scene_json.h"

namespace {

using namespace lumivane;

// Printed first in every usage text, whether help was asked for or the arguments were wrong.
constexpr const char* kUsageHead = "usage: lumivane-scene COMMAND ...\n";
// Each command's synopsis and what it does, as the manual page has them.
struct CommandHelp {
    // Matched exactly against the first argument, both for a command's own --help and for the
    // usage shown after its arguments are wrong.
    const char* name;
    // Written out verbatim by Usage, so each entry carries its own indentation and closing
    // newline.
    const char* usage;
};
// Usage prints entries in this order; the entries for new, render, preview and classes take their
// text from those commands' own modules.
const CommandHelp kCommands[] = {
    {"dump",
     "  dump DOC [--extract DIR]   print the document as JSON; with --extract, write every\n"
     "                             embedded file into DIR and refer to it as DIR/NAME\n"
     "                             (relative to where the JSON is saved)\n"},
    {"build",
     "  build SCENE.json -o DOC    write the document a JSON file describes (comments\n"
     "                             allowed; what a section leaves out takes its default;\n"
     "                             files it names are relative to it)\n"},
    {"new", tools::kNewUsage},
    {"sample",
     "  sample -o DOC              write a sample document with one item of every class\n"},
    {"strings",
     "  strings DOC                list the strings stored in a document, with their offsets\n"},
    {"pack",
     "  pack DOC -o PLAYER [--player PATH]\n"
     "                             write a copy of the player that plays DOC as its built-in\n"
     "                             scene (PATH: the player to copy; default the lumivane\n"
     "                             beside this tool)\n"},
    {"render", tools::kRenderUsage},
    {"preview", tools::kPreviewUsage},
    {"classes", tools::kClassesUsage},
};
// Only part of the full usage, never of a single command's.
constexpr const char* kOptions =
    "  --help, -h                 this text (after a command: that command's)\n"
    "  --version                  the version\n"
    "documents and JSON files are read only when they are regular files of at most 256 MiB\n";
// Printed with every usage text; the numbers are the k... constants below.
constexpr const char* kExitStatus =
    "exit status: 0 done, 1 the document is damaged, 2 bad arguments, a bad JSON file or an\n"
    "output that cannot be written, 3 no usable OpenGL 3.3 through EGL (render) or no X\n"
    "display with it (preview)\n";

// Returned as the process exit status by main through Run, so they must agree with kExitStatus.
constexpr int kBadDocument = 1;
constexpr int kBadInput = 2;
constexpr int kNoOpenGl = 3;

// Passes `status` through, so a caller can report and return in one statement.
int Fail(int status, const std::string& message) {
    std::fprintf(stderr, "lumivane-scene: %s\n", message.c_str());
    return status;
}

// Parses a command's arguments; false when they are wrong, after saying why.
template <class Options>
bool ParseCommand(const char* command, std::span<const std::string> args,
                  bool (*parse)(std::span<const std::string>, Options&, std::string&),
                  Options& options) {
    // Filled by `parse` only when it fails.
    std::string error;
    if (parse(args, options, error)) {
        return true;
    }
    std::fprintf(stderr, "lumivane-scene: %s: %s\n", command, error.c_str());
    return false;
}

// An input named on the command line: a regular file of at most 256 MiB, read whole.
bool ReadInput(const std::string& path, std::vector<std::uint8_t>& out, std::string& error) {
    // The reason from ReadRegularFile is kept and only prefixed with the path, so callers print it
    // unchanged.
    if (ReadRegularFile(path, out, error)) {
        return true;
    }
    error = "cannot read " + path + ": " + error;
    return false;
}

// The usage of one command, or of all of them when `command` is null.
int Usage(const char* command, bool asked) {
    // Help that was asked for goes to stdout and exits 0; usage after a mistake goes to stderr
    // with status 2, so scripts can tell the two apart.
    std::FILE* out = asked ? stdout : stderr;
    std::fputs(kUsageHead, out);
    for (const CommandHelp& help : kCommands) {
        // A null command prints every entry; a name matching no entry prints none, but the head
        // and exit-status lines still appear.
        if (command == nullptr || std::strcmp(command, help.name) == 0) {
            std::fputs(help.usage, out);
        }
    }
    if (command == nullptr) {
        std::fputs(kOptions, out);
    }
    std::fputs(kExitStatus, out);
    return asked ? 0 : kBadInput;
}

// Rejects C0 controls, DEL, C1 controls and any UTF-16 surrogate unit, so text with characters
// outside the Basic Multilingual Plane is not listed; an empty string passes.
bool IsPrintable(const ds_string& text) {
    for (char16_t c : text) {
        if (c < 0x20 || (c >= 0x7F && c < 0xA0) || (c >= 0xD800 && c <= 0xDFFF)) {
            return false;
        }
    }
    return true;
}

// Non-empty and made only of ASCII letters, digits and underscores.
bool LooksLikeClassName(const ds_string& text) {
    if (text.empty()) {
        return false;
    }
    for (char16_t c : text) {
        const bool ok = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
                        (c >= u'0' && c <= u'9') || c == u'_';
        if (!ok) {
            return false;
        }
    }
    return true;
}

// Scans for the FF FE FF string marker and decodes what follows. A match that
// decodes to printable text is reported; a class name followed by a small
// version number is shown as a section.
int ListStrings(const std::vector<std::uint8_t>& bytes) {
    std::size_t found = 0;
    // A marker with nothing after it is not tried.
    for (std::size_t at = 0; at + 4 <= bytes.size(); ++at) {
        // Cheap byte test before an archive is built; most offsets stop here.
        if (bytes[at] != 0xFF || bytes[at + 1] != 0xFE || bytes[at + 2] != 0xFF) {
            continue;
        }
        // The buffer starts at the marker, so ReadString reads from the marker and Offset() later
        // counts bytes from `at`.
        ResourceBuffer buffer{std::span<const std::uint8_t>(bytes).subspan(at)};
        DS_IOF_R<ResourceBuffer> archive(buffer);
        ds_string text;
        try {
            // A false match usually fails to decode; it is skipped and the scan moves on by one
            // byte.
            archive.ReadString(text);
        } catch (const FormatError&) {
            continue;
        }
        if (!IsPrintable(text)) {
            continue;
        }
        std::uint32_t version = 0;
        bool section = false;
        if (LooksLikeClassName(text) && buffer.Remaining() >= 4) {
            archive.ReadCount(version);
            // A count under 1000 is taken as a section version; a larger one is treated as
            // unrelated data, and the name is listed as a plain string. For example "Slide"
            // followed by 3 prints "class Slide, version 3".
            section = version < 1000;
        }
        if (section) {
            std::printf("0x%08zx  class %s, version %u\n", at, ToUtf8(text).c_str(), version);
        } else {
            std::printf("0x%08zx  \"%s\"\n", at, ToUtf8(text).c_str());
        }
        ++found;
        // Jumps past everything read, version included; the -1 offsets the loop's ++at. A match at
        // 0x10 that consumed 12 bytes resumes at 0x1C.
        at += buffer.Offset() - 1;
    }
    // The summary is printed even when nothing matched; listing never fails once the file was
    // read.
    std::printf("%zu strings in %zu bytes\n", found, bytes.size());
    return 0;
}

// Writes a document so that a failure leaves no half-written file.
bool WriteDocument(const std::string& path, const std::vector<std::uint8_t>& bytes,
                   std::string& error) {
    // ReplaceFile takes a list of parts; the document is a single one.
    const std::span<const std::uint8_t> parts[] = {bytes};
    return ReplaceFile(path, parts, OrdinaryFileMode(), error);
}

int ReportBadDocument(const char* path, const FormatError& error) {
    // The fixed first line comes before the detail line, which names the path, the offset and,
    // when known, the class being read.
    std::fprintf(stderr, "Cannot open file: Wrong file format.\n");
    std::string where = std::string(path) + ": offset " + std::to_string(error.offset());
    if (!error.className().empty()) {
        where += ", class " + error.className();
    }
    return Fail(kBadDocument, where + ": " + error.detail());
}

// A FormatError means a damaged document (status 1); filesystem errors, such as writing into the
// --extract directory, and other runtime errors give status 2.
int Dump(const std::string& path, const tools::DumpOptions& options) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!ReadInput(path, bytes, error)) {
        return Fail(kBadInput, error);
    }
    try {
        const tools::Json json = tools::DumpDocument(bytes, options);
        // Indented by two spaces; the JSON goes to stdout, errors to stderr.
        std::printf("%s\n", json.dump(2).c_str());
    } catch (const FormatError& format) {
        return ReportBadDocument(path.c_str(), format);
    } catch (const std::filesystem::filesystem_error& failure) {
        return Fail(kBadInput, failure.what());
    } catch (const std::runtime_error& failure) {
        return Fail(kBadInput, failure.what());
    }
    return 0;
}

// nullptr: unlike preview, no list of the files the scene names is collected. Both a failed build
// and a failed write leave their reason in `error` and give status 2, and nothing is written
// unless the build succeeded.
int Build(const std::string& jsonPath, const std::string& outPath) {
    std::string error;
    const std::optional<std::vector<std::uint8_t>> document =
        tools::BuildSceneFile(jsonPath, nullptr, error);
    if (!document || !WriteDocument(outPath, *document, error)) {
        return Fail(kBadInput, error);
    }
    return 0;
}

// The player pack copies unless told otherwise: the lumivane beside this tool.
std::string DefaultPlayer() {
    // Without a known executable path the bare name "lumivane" is passed on.
    const std::optional<std::filesystem::path> self = ExecutablePath();
    return self ? (self->parent_path() / "lumivane").string() : "lumivane";
}

int Pack(const std::string& docPath, const std::string& outPath, const std::string& player) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!ReadInput(docPath, bytes, error)) {
        return Fail(kBadInput, error);
    }
    try {
        // The loaded result is discarded; only whether it loads matters, and the original bytes
        // are what get packed.
        LoadSceneDocument(bytes);  // a player must never carry a document it cannot play
    } catch (const FormatError& format) {
        return ReportBadDocument(docPath.c_str(), format);
    }
    if (!WritePlayerWithScene(player, bytes, outPath, &error)) {
        return Fail(kBadInput, error);
    }
    return 0;
}

int Render(std::span<const std::string> args) {
    tools::RenderOptions options;
    // Bad arguments print the render usage and give status 2.
    if (!ParseCommand("render", args, tools::ParseRenderArguments, options)) {
        return Usage("render", false);
    }
    std::string error;
    // Progress is shown only when stderr is a terminal, so redirected error output stays free of
    // it.
    if (::isatty(STDERR_FILENO) == 1) {
        options.progress = stderr;
    }
    const std::string path = options.document.string();
    std::vector<std::uint8_t> bytes;
    if (!ReadInput(path, bytes, error)) {
        return Fail(kBadInput, error);
    }
    try {
        const tools::RenderResult result = tools::RenderDocument(bytes, options);
        if (result.status == tools::RenderStatus::Done) {
            return 0;
        }
        // A result that cannot be written means status 2; any other failure is taken as missing
        // OpenGL, status 3.
        const bool output = result.status == tools::RenderStatus::CannotWrite;
        return Fail(output ? kBadInput : kNoOpenGl, result.message);
    } catch (const FormatError& format) {
        return ReportBadDocument(path.c_str(), format);
    }
}

// Commands with fixed argument positions are matched on the exact count, while render, preview,
// new and classes parse their own. The help checks come first, so "dump x --help" prints dump's
// usage instead of dumping "x".
int Run(const std::vector<std::string>& args) {
    const auto isHelp = [](const std::string& arg) { return arg == "--help" || arg == "-h"; };
    if (args.size() == 1 && isHelp(args[0])) {
        return Usage(nullptr, true);
    }
    if (args.size() == 1 && args[0] == "--version") {
        std::printf("lumivane-scene %s\n", LUMIVANE_VERSION);
        return 0;
    }
    // --help anywhere after a known command name shows that command's usage with status 0; after
    // an unknown name, the checks below run and end in the full usage with status 2.
    if (args.size() >= 2 && std::any_of(args.begin() + 1, args.end(), isHelp)) {
        for (const CommandHelp& help : kCommands) {
            if (args[0] == help.name) {
                return Usage(help.name, true);
            }
        }
    }
    if (args.size() == 2 && args[0] == "strings") {
        std::vector<std::uint8_t> bytes;
        std::string error;
        if (!ReadInput(args[1], bytes, error)) {
            return Fail(kBadInput, error);
        }
        return ListStrings(bytes);
    }
    if (args.size() == 2 && args[0] == "dump") {
        // {}: no extract directory, so embedded files stay inside the JSON.
        return Dump(args[1], {});
    }
    if (args.size() == 4 && args[0] == "dump" && args[2] == "--extract") {
        return Dump(args[1], {std::filesystem::path(args[3])});
    }
    if (args.size() == 4 && args[0] == "build" && args[2] == "-o") {
        return Build(args[1], args[3]);
    }
    if (args.size() == 3 && args[0] == "sample" && args[1] == "-o") {
        std::string error;
        return WriteDocument(args[2], tools::SampleDocument(), error) ? 0 : Fail(kBadInput, error);
    }
    // Four arguments use the default player; six require --player in fifth place.
    if ((args.size() == 4 || args.size() == 6) && args[0] == "pack" && args[2] == "-o") {
        if (args.size() == 6 && args[4] != "--player") {
            return Fail(kBadInput, "pack: unknown option " + args[4]);
        }
        return Pack(args[1], args[3], args.size() == 6 ? args[5] : DefaultPlayer());
    }
    if (!args.empty() && args[0] == "render") {
        return Render(std::span(args).subspan(1));
    }
    // Empty when there are no arguments, since subspan(1) of an empty span would be out of range.
    const std::span<const std::string> rest =
        args.empty() ? std::span<const std::string>() : std::span(args).subspan(1);
    if (!args.empty() && args[0] == "preview") {
        tools::PreviewOptions options;
        return ParseCommand("preview", rest, tools::ParsePreviewArguments, options)
                   ? tools::RunPreview(options, stdout, stderr)
                   : Usage("preview", false);
    }
    if (!args.empty() && args[0] == "new") {
        tools::StarterOptions options;
        if (!ParseCommand("new", rest, tools::ParseStarterArguments, options)) {
            return Usage("new", false);
        }
        std::string error;
        return tools::WriteStarterScene(options, error) ? 0 : Fail(kBadInput, error);
    }
    if (!args.empty() && args[0] == "classes") {
        tools::ClassesOptions options;
        return ParseCommand("classes", rest, tools::ParseClassesArguments, options)
                   ? tools::RunClasses(options, stdout, stderr)
                   : Usage("classes", false);
    }
    // A known command with the wrong shape of arguments gets its own usage; anything else gets the
    // full usage, both with status 2.
    for (const CommandHelp& help : kCommands) {
        if (!args.empty() && args[0] == help.name) {
            return Usage(help.name, false);
        }
    }
    return Usage(nullptr, false);
}

}  // namespace

int main(int argc, char** argv) {
    try {
        // argv[0] is dropped, so args[0] is the command.
        return Run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& failure) {
        // Whatever was not foreseen still ends with a message, not an abort.
        return Fail(kBadInput, failure.what());
    }
}
