/*
 * Turns the text of command options into checked values; each parser succeeds only when the whole
 * text is consumed and in range, and ParseSize builds its message with Quoted.
 */
#include "command_arguments.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace lumivane::tools {

bool ParseWhole(std::string_view text, std::uint32_t min, std::uint32_t max, std::uint32_t& out) {
    std::uint32_t value = 0;
    // from_chars accepts no leading space or plus sign, a minus sign fails for this unsigned type,
    // and a value past uint32 range reports an error instead of wrapping.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size() || value < min || value > max) {
        return false;
    }
    out = value;
    return true;
}

bool ParseSeconds(std::string_view text, double& out) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars also reads "inf" and "nan", which isfinite rejects; exponents such as "1e3" pass.
    if (error != std::errc{} || end != text.data() + text.size() || !std::isfinite(value) ||
        value < 0) {
        return false;
    }
    out = value;
    return true;
}

bool ParseSize(std::string_view text, std::uint32_t maxSide, std::uint32_t& width,
               std::uint32_t& height, std::string& error) {
    // Splits at the first x, so "1280x720x3" fails on "720x3"; width may already hold the first
    // side when the height fails.
    const auto x = text.find('x');
    if (x != std::string_view::npos && ParseWhole(text.substr(0, x), 1, maxSide, width) &&
        ParseWhole(text.substr(x + 1), 1, maxSide, height)) {
        return true;
    }
    error = "--size wants WIDTHxHEIGHT, each 1 to " + std::to_string(maxSide) +
            " (like 1280x720), not " + Quoted(text);
    return false;
}

std::string Quoted(std::string_view text) {
    std::string quoted;
    quoted.reserve(text.size() + 2);
    quoted.append(1, '"').append(text).append(1, '"');
    return quoted;
}

}  // namespace lumivane::tools
