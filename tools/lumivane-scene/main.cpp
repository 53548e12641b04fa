// lumivane-scene: inspects scene documents.
//
//   lumivane-scene strings DOC   lists every stored string with its byte offset,
//                                marking class sections (a name and its version)

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "document/archive_reader.h"
#include "document/format_error.h"

namespace {

using namespace lumivane;

constexpr const char* kUsage =
    "usage: lumivane-scene strings DOC\n"
    "  strings DOC   list the strings stored in a scene document, with their offsets\n";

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

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "strings") == 0) {
        std::vector<std::uint8_t> bytes;
        if (!ReadFile(argv[2], bytes)) {
            std::fprintf(stderr, "lumivane-scene: cannot read %s: %s\n", argv[2],
                         std::strerror(errno));
            return 2;
        }
        return ListStrings(bytes);
    }
    std::fputs(kUsage, argc == 2 && std::strcmp(argv[1], "--help") == 0 ? stdout : stderr);
    return argc == 2 && std::strcmp(argv[1], "--help") == 0 ? 0 : 2;
}
