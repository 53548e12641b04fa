#pragma once
// Scene documents as JSON: every section as {"class", "version", fields...},
// base-class sections under "base", embedded files with their size, SHA-256
// and bytes (base64, or a file written beside the JSON).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace lumivane::tools {

using Json = nlohmann::ordered_json;

// A JSON value the builder cannot use; `path` names it ("$.root.slides[0]...").
class JsonError : public std::runtime_error {
public:
    JsonError(std::string path, const std::string& message)
        : std::runtime_error(path + ": " + message), path_(std::move(path)) {}
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

struct DumpOptions {
    // When set, embedded files are written into this folder and the JSON
    // refers to them by this folder's path joined with the file's name.
    std::optional<std::filesystem::path> extractDir;
};

// Raises FormatError for a damaged document.
Json DumpDocument(std::span<const std::uint8_t> document, const DumpOptions& options);

// The document a JSON scene describes, in the form `dump` writes or in the
// authoring forms of scene_json_builder.h. `baseDir` resolves the files it
// names; `filesRead`, when given, gets every file it names added, even when
// the build fails. Raises JsonError.
std::vector<std::uint8_t> BuildDocument(const Json& scene, const std::filesystem::path& baseDir,
                                        std::vector<std::filesystem::path>* filesRead = nullptr);

// Reads a scene JSON file (comments allowed) and builds its document, its
// files relative to it. Empty with one line for the user in `error` when the
// file cannot be read, is not JSON or does not describe a document.
// `filesRead`, when given, is set to the JSON and the files it names.
std::optional<std::vector<std::uint8_t>> BuildSceneFile(const std::filesystem::path& jsonPath,
                                                        std::vector<std::filesystem::path>* filesRead,
                                                        std::string& error);

}  // namespace lumivane::tools
