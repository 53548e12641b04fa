/*
 * Reads and writes a document carried at the end of an executable, found by a fixed 16-byte
 * trailer at the file's end: the eight magic bytes, then the document's length as a little-endian
 * 64-bit number. ReadAppendedScene uses FindTrailer to find the document and reads the bytes just
 * before the trailer. WritePlayerWithScene uses the same FindTrailer to drop any document the
 * player already carries, then gives the program bytes, the new document and a new trailer to
 * ReplaceFile.
 */
#include "platform/system/appended_scene.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <span>
#include <system_error>

#include "platform/system/replace_file.h"

namespace lumivane {

namespace {

constexpr char kMagic[8] = {'L', 'V', 'S', 'C', 'E', 'N', 'E', '1'};
// Eight magic bytes plus eight length bytes: 16 in all.
constexpr std::size_t kTrailerSize = sizeof(kMagic) + 8;

// Offset and size of the carried document, when the bytes end in a trailer.
struct Carried {
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
};

std::optional<Carried> FindTrailer(std::ifstream& in, std::uint64_t fileSize) {
    if (fileSize < kTrailerSize) {
        return std::nullopt;
    }
    char trailer[kTrailerSize];
    in.seekg(static_cast<std::streamoff>(fileSize - kTrailerSize));
    if (!in.read(trailer, kTrailerSize) || std::memcmp(trailer, kMagic, sizeof kMagic) != 0) {
        return std::nullopt;
    }
    std::uint64_t size = 0;
    // Builds the length from the last byte back, so the first length byte is the least
    // significant; length bytes 05 01 00 00 00 00 00 00 give 0x0105 = 261.
    for (int i = 7; i >= 0; --i) {
        size = (size << 8) | static_cast<unsigned char>(trailer[sizeof kMagic + i]);
    }
    // A length larger than the bytes before the trailer would make the offset below wrap; in a
    // 100-byte file at most 84 bytes can be carried.
    if (size > fileSize - kTrailerSize) {
        return std::nullopt;
    }
    // The document ends where the trailer starts: a 100-byte file carrying 20 bytes has its
    // document at offset 64.
    return Carried{fileSize - kTrailerSize - size, size};
}

}  // namespace

std::optional<std::vector<std::uint8_t>> ReadAppendedScene(
    const std::filesystem::path& executable) {
    std::error_code error;
    const std::uint64_t fileSize = std::filesystem::file_size(executable, error);
    std::ifstream in(executable, std::ios::binary);
    // The error_code overload of file_size does not throw, so a missing file gives nothing here
    // instead of an exception.
    if (error || !in) {
        return std::nullopt;
    }
    const std::optional<Carried> carried = FindTrailer(in, fileSize);
    if (!carried) {
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes(carried->size);
    in.seekg(static_cast<std::streamoff>(carried->offset));
    if (!in.read(reinterpret_cast<char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()))) {
        return std::nullopt;
    }
    return bytes;
}

bool WritePlayerWithScene(const std::filesystem::path& player,
                          const std::vector<std::uint8_t>& document,
                          const std::filesystem::path& output, std::string* error) {
    const auto fail = [&](const std::string& what) {
        if (error != nullptr) {
            *error = what + (errno != 0 ? std::string(": ") + std::strerror(errno) : "");
        }
        return false;
    };
    // Cleared so that fail appends strerror only for an errno set by the steps below.
    errno = 0;
    std::error_code sizeError;
    const std::uint64_t fileSize = std::filesystem::file_size(player, sizeError);
    std::ifstream in(player, std::ios::binary);
    if (sizeError || !in) {
        return fail("cannot read the player " + player.string());
    }
    // Only the bytes before an existing document are kept, so writing a player that already
    // carries a scene replaces that scene instead of adding a second one.
    std::uint64_t keep = fileSize;
    if (const std::optional<Carried> carried = FindTrailer(in, fileSize)) {
        keep = carried->offset;
    }
    in.seekg(0);
    std::vector<char> program(keep);
    if (!in.read(program.data(), static_cast<std::streamsize>(keep))) {
        return fail("cannot read the player " + player.string());
    }

    char trailer[kTrailerSize];
    std::memcpy(trailer, kMagic, sizeof kMagic);
    const std::uint64_t size = document.size();
    // The same little-endian layout that FindTrailer reads back.
    for (int i = 0; i < 8; ++i) {
        trailer[sizeof kMagic + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
    }
    // In file order: program, document, trailer, which is the layout FindTrailer expects at the
    // file's end.
    const std::span<const std::uint8_t> parts[] = {
        {reinterpret_cast<const std::uint8_t*>(program.data()), program.size()},
        document,
        {reinterpret_cast<const std::uint8_t*>(trailer), sizeof trailer},
    };
    std::string failure;
    if (!ReplaceFile(output, parts, 0755, failure)) {
        // ReplaceFile's message is passed on unchanged, not through fail, so no strerror text is
        // added to it.
        if (error != nullptr) {
            *error = failure;
        }
        return false;
    }
    return true;
}

}  // namespace lumivane
