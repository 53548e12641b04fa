/*
 * Builds the `new` command's starter scene: ParseStarterArguments fills StarterOptions from the
 * command line, then WriteStarterScene reads and decodes every picture, turns each into a
 * StarterPicture and hands the list to StarterSceneText. StarterSceneText writes the
 * JSON-with-comments text by hand, so the comments and example objects stay in the file. All
 * checks come before ReplaceFile, so a bad picture stops the command before the output is touched.
 */
#include "starter_scene.h"

#include <fstream>
#include <iterator>
#include <system_error>

#include "class_reference.h"
#include "command_arguments.h"
#include "platform/gfxutil/image_decode.h"
#include "platform/system/regular_file.h"
#include "platform/system/replace_file.h"
#include "scene_json.h"

namespace lumivane::tools {

const char* const kNewUsage =
    "  new PICTURE... -o SCENE.json [--show SECONDS] [--fade SECONDS] [--force]\n"
    "                             write a starter scene: one slide per picture (named by\n"
    "                             its path from the JSON), shown SECONDS (default 20) with\n"
    "                             fades of SECONDS (default 2), and comments on what can\n"
    "                             be added; an existing SCENE.json is kept unless --force\n";

namespace {

namespace fs = std::filesystem;

// The picture's path as seen from the folder of the JSON.
std::string LinkFrom(const fs::path& jsonDir, const fs::path& picture) {
    // Both absolute() calls share this code; a failure leaves that path empty rather than stopping
    // the link.
    std::error_code error;
    const fs::path base = fs::absolute(jsonDir.empty() ? fs::path(".") : jsonDir, error);
    const fs::path target = fs::absolute(picture, error);
    // From /w with jsonDir "scenes" and picture "pics/a.jpg": base /w/scenes, target
    // /w/pics/a.jpg, relative "../pics/a.jpg". When no relative path exists (lexically_relative
    // gives empty), the absolute target is used instead; generic_string writes forward slashes.
    const fs::path relative = target.lexically_normal().lexically_relative(base.lexically_normal());
    return (relative.empty() ? target : relative).generic_string();
}

// `text` as a JSON string.
std::string Quote(const std::string& text) {
    return Json(text).dump();
}

std::string Number(double value) {
    char text[32];
    // %g keeps at most six significant digits and drops a trailing ".0": 24.0 becomes "24" and 8.0
    // becomes "8".
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

bool ParseStarterArguments(std::span<const std::string> args, StarterOptions& out,
                           std::string& error) {
    // Resetting first means defaults apply to anything not given, whatever `out` held before.
    out = StarterOptions{};
    bool haveOutput = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg == "--force") {
            out.force = true;
            continue;
        }
        // Options and pictures may come in any order. The word after an option is always its
        // value, even one starting with "-".
        if (arg == "-o" || arg == "--show" || arg == "--fade") {
            if (i + 1 >= args.size()) {
                error = arg + " needs a value";
                return false;
            }
            const std::string& value = args[++i];
            if (arg == "-o") {
                if (haveOutput) {
                    error = "-o is given twice";
                    return false;
                }
                out.output = value;
                haveOutput = true;
            } else if (!ParseWhole(value, 0, 86400,
                                   arg == "--show" ? out.showSeconds : out.fadeSeconds)) {
                error = arg + " wants whole seconds from 0 to 86400, not \"" + value + "\"";
                return false;
            }
            continue;
        }
        // A lone "-" is taken as a picture name, not as an option.
        if (arg.starts_with("-") && arg != "-") {
            error = "unknown option \"" + arg + "\"";
            return false;
        }
        out.pictures.emplace_back(arg);
    }
    if (out.pictures.empty()) {
        error = "name at least one picture";
        return false;
    }
    if (!haveOutput) {
        error = "missing -o SCENE.json";
        return false;
    }
    return true;
}

std::string StarterSceneText(const std::vector<StarterPicture>& pictures,
                             const StarterOptions& options) {
    // Needs at least one picture: front() on an empty list is undefined, and ParseStarterArguments
    // refuses an empty one.
    const StarterPicture& first = pictures.front();
    // Only the file name goes into the usage comments, as typed from the JSON's own folder.
    const std::string json = options.output.filename().string();
    std::string out;
    out += "// A starter scene from `lumivane-scene new`: one slide per picture.\n";
    out += "//   Watch it play while you edit it:  lumivane-scene preview " + json + "\n";
    out += "//   Build the scene document:         lumivane-scene build " + json +
           " -o scene.dds\n";
    out += "// A field left out takes its default: `lumivane-scene classes NAME` lists every\n";
    out += "// field of a class with its default, scale and meaning.\n";
    out += "{\n  \"root\": {\n    \"slides\": [\n";
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const StarterPicture& picture = pictures[i];
        out += "      {\n";
        out += "        \"name\": " + Quote(picture.name) + ",\n";
        out += "        \"fadeIn\": " + std::to_string(options.fadeSeconds) + ",\n";
        out += "        \"showTime\": " + std::to_string(options.showSeconds) + ",\n";
        out += "        \"fadeOut\": " + std::to_string(options.fadeSeconds) + ",\n";
        out += "        // " + picture.link + ": " + std::to_string(picture.width) + " x " +
               std::to_string(picture.height) + " pixels\n";
        out += "        \"layer\": {\"class\": \"DS_2D_Light\", \"picture\": " +
               Quote(picture.link) + "},\n";
        // Only the first slide carries the examples, the class list and a "sounds" field. Later
        // slides end at an empty "objects", so its line has no trailing comma.
        if (i > 0) {
            out += "        \"objects\": []  // effects and objects as on the first slide\n";
        } else {
            out += "        \"objects\": [\n";
            out += "          // Effects and objects over the picture, each {\"class\": NAME, "
                   "fields...}; the first\n";
            out += "          // is drawn last. Positions are 0 ... 1 across and down the "
                   "picture. Examples:\n";
            out += "          // fire along the bottom:\n";
            out += "          //   {\"class\": \"DS_FireFX\", \"base\": {\"maskId\": {\"shape\": "
                   "\"ellipse\", \"center\": [0.5, 1], \"radius\": [0.7, 0.2], \"feather\": 0.1}, "
                   "\"brushQuad\": {\"box\": [0, 0.8, 1, 1]}}}\n";
            out += "          // water running down (the parts of the picture near baseColor "
                   "run):\n";
            out += "          //   {\"class\": \"DS_WaterfallFX\", \"waveCount\": 3, "
                   "\"waveAlpha\": 30, \"threshold\": 200, \"noiseAmplitude\": 50, "
                   "\"noiseMap\": {\"path\": \"common_res.dll\", \"number\": 62}, "
                   "\"baseColor\": \"#FFFFFF\", \"base\": {\"angle\": 270, \"amplitude\": 50, "
                   "\"base\": {\"speed\": 40, \"effectFile\": {\"path\": \"common_res.dll\", "
                   "\"number\": 105}, \"maskId\": {\"shape\": \"polygon\", \"points\": [[0.4, 0.2], [0.6, 0.2], "
                   "[0.6, 0.8], [0.4, 0.8]], \"feather\": 0.02}, \"brushQuad\": {\"box\": [0.4, "
                   "0.2, 0.6, 0.8]}}}}\n";
            out += "          // trees swaying in the wind:\n";
            out += "          //   {\"class\": \"DS_MoveFX\", \"amplitude2\": 40, \"base\": "
                   "{\"amplitude\": 40, \"base\": {\"maskId\": {\"shape\": \"ellipse\", "
                   "\"center\": [0.2, 0.2], \"radius\": [0.2, 0.2], \"feather\": 0.1}}}}\n";
            out += "          // sparkles in the upper half, from a small picture of one "
                   "sparkle:\n";
            // The sprite size follows the first picture's width: 1920 pixels gives 1920 / 80 = 24,
            // and anything under 640 pixels wide stays at 8.
            out += "          //   {\"class\": \"DS_SparkleConstructor\", \"base\": {\"count\": "
                   "40, \"spriteSize\": " +
                   Number(std::max(8.0, first.width / 80.0)) +
                   ", \"blendMode\": 1, \"twinkleSpeed\": 1, \"texture\": \"sparkle.png\", "
                   "\"base\": {\"areaBottom\": 0.5}}}\n";
            out += "          // What can be added (lumivane-scene classes NAME for the "
                   "fields):\n";
            for (const ClassReference& cls : ClassReferences()) {
                // The WAV constructor is left out of this list because sounds go in "sounds", as
                // the comment below shows.
                if (cls.kind == "constructor" && cls.name != "DS_WAV_Constructor") {
                    std::string name = cls.name;
                    // Pads names to 30 characters so the meanings line up; a longer name is kept
                    // whole, since max keeps its own length.
                    name.resize(std::max<std::size_t>(name.size(), 30), ' ');
                    out += "          //   " + name + " " + cls.meaning + "\n";
                }
            }
            out += "        ],\n";
            out += "        // Sounds while the slide shows: {\"class\": \"DS_WAV_Constructor\", "
                   "\"wavFile\": \"rain.wav\", \"base\": {\"volume\": 80}}\n";
            out += "        \"sounds\": []\n";
        }
        // A comma follows every slide but the last, keeping the array valid.
        out += "      }" + std::string(i + 1 < pictures.size() ? "," : "") + "\n";
    }
    out += "    ]\n  }\n}\n";
    return out;
}

bool WriteStarterScene(const StarterOptions& options, std::string& error) {
    std::error_code status;
    // If exists() fails, `status` is set and it returns false, so the write goes ahead and
    // ReplaceFile gets to report the problem.
    if (!options.force && fs::exists(options.output, status)) {
        error = options.output.string() + " exists already; use --force to replace it";
        return false;
    }
    std::vector<StarterPicture> pictures;
    for (const fs::path& path : options.pictures) {
        std::vector<std::uint8_t> bytes;
        // `error` receives the reader's reason and is then rewritten with the path in front of it.
        if (!ReadRegularFile(path.string(), bytes, error)) {
            error = "cannot read " + path.string() + ": " + error;
            return false;
        }
        textures::TextureData decoded;
        std::string reason;
        if (!textures::decodeImage(bytes, decoded, reason)) {
            error = path.string() + " is not a picture we can read (" + reason +
                    "); use JPEG, PNG, BMP, TGA or DDS";
            return false;
        }
        // The slide is named by the file's stem: "pics/a.jpg" becomes "a".
        pictures.push_back({LinkFrom(options.output.parent_path(), path), path.stem().string(),
                            decoded.width, decoded.height});
    }
    const std::string text = StarterSceneText(pictures, options);
    // ReplaceFile takes a list of byte spans; the whole text is its only part.
    const std::span<const std::uint8_t> parts[] = {
        {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}};
    return ReplaceFile(options.output, parts, OrdinaryFileMode(), error);
}

}  // namespace lumivane::tools
