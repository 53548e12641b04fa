#pragma once
// Values of the commands' options: whole numbers, seconds, sizes, and the
// quoting of what the user typed in messages.

#include <cstdint>
#include <string>
#include <string_view>

namespace lumivane::tools {

// A whole number from min to max, nothing else in `text`.
bool ParseWhole(std::string_view text, std::uint32_t min, std::uint32_t max, std::uint32_t& out);
// A finite number of seconds, 0 or more.
bool ParseSeconds(std::string_view text, double& out);
// The value of --size: WIDTHxHEIGHT, each side 1 to maxSide. False with what
// is wrong in `error`.
bool ParseSize(std::string_view text, std::uint32_t maxSide, std::uint32_t& width,
               std::uint32_t& height, std::string& error);
// `text` in double quotes, for messages.
std::string Quoted(std::string_view text);

}  // namespace lumivane::tools
