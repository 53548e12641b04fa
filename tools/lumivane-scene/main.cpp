// lumivane-scene: makes and inspects scene documents.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "document/archive_reader.h"
#include "document/format_error.h"
#include "platform/system/appended_scene.h"
#include "render_command.h"
#include "sample_document.h"
#include "scene/scene_document.h"
#include "scene_json.h"

namespace {

using namespace lumivane;

constexpr const char* kUsageHead = "usage: lumivane-scene COMMAND ...\n";
constexpr const char* kUsage =
    "  dump DOC [--extract DIR]   print the document as JSON; with --extract, write every\n"
    "                             embedded file into DIR and refer to it as DIR/NAME\n"
    "                             (relative to where the JSON is saved)\n"
    "  build SCENE.json -o DOC    write the document a JSON file describes; \"file\"\n"
    "                             references are relative to the JSON file\n"
    "  sample -o DOC              write a sample document with one item of every class\n"
    "  strings DOC                list the strings stored in a document, with their offsets\n"
    "  pack DOC -o PLAYER [--player PATH]\n"
    "                             write a copy of the player that plays DOC as its built-in\n"
    "                             scene (PATH: the player to copy; default the one built\n"
    "                             with this tool)\n";
constexpr const char* kExitStatus =
    "exit status: 0 done, 1 the document is damaged, 2 bad arguments, a bad JSON file or an\n"
    "output that cannot be written, 3 no usable OpenGL 3.3 through EGL (render)\n";

constexpr int kBadDocument = 1;
constexpr int kBadInput = 2;
constexpr int kNoOpenGl = 3;

bool ReadFile(const char* path, std::vector<std::uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool IsPrintable(const ds_string& text) {
    for (char16_t c : text) {
        if (c < 0x20 || (c >= 0x7F && c < 0xA0) || (c >= 0xD800 && c <= 0xDFFF)) {
            return false;
        }
    }
    return true;
}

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
    for (std::size_t at = 0; at + 4 <= bytes.size(); ++at) {
        if (bytes[at] != 0xFF || bytes[at + 1] != 0xFE || bytes[at + 2] != 0xFF) {
            continue;
        }
        ResourceBuffer buffer{std::span<const std::uint8_t>(bytes).subspan(at)};
        DS_IOF_R<ResourceBuffer> archive(buffer);
        ds_string text;
        try {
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
            section = version < 1000;
        }
        if (section) {
            std::printf("0x%08zx  class %s, version %u\n", at, ToUtf8(text).c_str(), version);
        } else {
            std::printf("0x%08zx  \"%s\"\n", at, ToUtf8(text).c_str());
        }
        ++found;
        at += buffer.Offset() - 1;
    }
    std::printf("%zu strings in %zu bytes\n", found, bytes.size());
    return 0;
}

bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

int Fail(int status, const std::string& message) {
    std::fprintf(stderr, "lumivane-scene: %s\n", message.c_str());
    return status;
}

int ReportBadDocument(const char* path, const FormatError& error) {
    std::fprintf(stderr, "Cannot open file: Wrong file format.\n");
    std::string where = std::string(path) + ": offset " + std::to_string(error.offset());
    if (!error.className().empty()) {
        where += ", class " + error.className();
    }
    return Fail(kBadDocument, where + ": " + error.detail());
}

int Dump(const char* path, const tools::DumpOptions& options) {
    std::vector<std::uint8_t> bytes;
    if (!ReadFile(path, bytes)) {
        return Fail(kBadInput, std::string("cannot read ") + path + ": " + std::strerror(errno));
    }
    try {
        const tools::Json json = tools::DumpDocument(bytes, options);
        std::printf("%s\n", json.dump(2).c_str());
    } catch (const FormatError& error) {
        return ReportBadDocument(path, error);
    } catch (const std::filesystem::filesystem_error& error) {
        return Fail(kBadInput, error.what());
    } catch (const std::runtime_error& error) {
        return Fail(kBadInput, error.what());
    }
    return 0;
}

int Build(const char* jsonPath, const char* outPath) {
    std::ifstream in(jsonPath);
    if (!in) {
        return Fail(kBadInput,
                    std::string("cannot read ") + jsonPath + ": " + std::strerror(errno));
    }
    tools::Json json;
    try {
        json = tools::Json::parse(in);
    } catch (const tools::Json::parse_error& error) {
        return Fail(kBadInput, std::string(jsonPath) + ": not JSON: " + error.what());
    }
    try {
        const auto baseDir = std::filesystem::path(jsonPath).parent_path();
        if (!WriteFile(outPath, tools::BuildDocument(json, baseDir))) {
            return Fail(kBadInput, std::string("cannot write ") + outPath);
        }
    } catch (const tools::JsonError& error) {
        return Fail(kBadInput, std::string(jsonPath) + ": " + error.what());
    }
    return 0;
}

int Pack(const std::string& docPath, const std::string& outPath, const std::string& player) {
    std::vector<std::uint8_t> bytes;
    if (!ReadFile(docPath.c_str(), bytes)) {
        return Fail(kBadInput, "cannot read " + docPath + ": " + std::strerror(errno));
    }
    try {
        LoadSceneDocument(bytes);  // a player must never carry a document it cannot play
    } catch (const FormatError& error) {
        return ReportBadDocument(docPath.c_str(), error);
    }
    std::string error;
    if (!WritePlayerWithScene(player, bytes, outPath, &error)) {
        return Fail(kBadInput, error);
    }
    return 0;
}

int Render(std::span<const std::string> args) {
    tools::RenderOptions options;
    std::string error;
    if (!tools::ParseRenderArguments(args, options, error)) {
        std::fprintf(stderr, "lumivane-scene: render: %s\nusage: lumivane-scene render ...\n%s",
                     error.c_str(), tools::kRenderUsage);
        return kBadInput;
    }
    const std::string path = options.document.string();
    std::vector<std::uint8_t> bytes;
    std::error_code notFile;
    if (!std::filesystem::is_regular_file(options.document, notFile)) {
        const std::string reason = notFile ? notFile.message() : "not a regular file";
        return Fail(kBadInput, "cannot read " + path + ": " + reason);
    }
    if (!ReadFile(path.c_str(), bytes)) {
        return Fail(kBadInput, "cannot read " + path + ": " + std::strerror(errno));
    }
    try {
        const tools::RenderResult result = tools::RenderDocument(bytes, options);
        if (result.status == tools::RenderStatus::Done) {
            return 0;
        }
        const bool output = result.status == tools::RenderStatus::CannotWrite;
        return Fail(output ? kBadInput : kNoOpenGl, result.message);
    } catch (const FormatError& format) {
        return ReportBadDocument(path.c_str(), format);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 2 && args[0] == "strings") {
        std::vector<std::uint8_t> bytes;
        if (!ReadFile(argv[2], bytes)) {
            return Fail(kBadInput,
                        std::string("cannot read ") + argv[2] + ": " + std::strerror(errno));
        }
        return ListStrings(bytes);
    }
    if (args.size() == 2 && args[0] == "dump") {
        return Dump(argv[2], {});
    }
    if (args.size() == 4 && args[0] == "dump" && args[2] == "--extract") {
        return Dump(argv[2], {std::filesystem::path(args[3])});
    }
    if (args.size() == 4 && args[0] == "build" && args[2] == "-o") {
        return Build(argv[2], argv[4]);
    }
    if (args.size() == 3 && args[0] == "sample" && args[1] == "-o") {
        return WriteFile(args[2], tools::SampleDocument())
                   ? 0
                   : Fail(kBadInput, "cannot write " + args[2]);
    }
    if ((args.size() == 4 || args.size() == 6) && args[0] == "pack" && args[2] == "-o") {
        if (args.size() == 6 && args[4] != "--player") {
            return Fail(kBadInput, "pack: unknown option " + args[4]);
        }
        return Pack(args[1], args[3], args.size() == 6 ? args[5] : LUMIVANE_PLAYER_PATH);
    }
    if (!args.empty() && args[0] == "render") {
        return Render(std::span(args).subspan(1));
    }
    const bool help = args.size() == 1 && (args[0] == "--help" || args[0] == "-h");
    std::FILE* out = help ? stdout : stderr;
    std::fprintf(out, "%s%s%s%s", kUsageHead, kUsage, tools::kRenderUsage, kExitStatus);
    return help ? 0 : kBadInput;
}
