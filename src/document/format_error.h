#pragma once
// The one error of scene-document reading: truncated or damaged data, an
// unknown class name where a class is looked up, or a document without a
// usable slide. Start-up turns it into the single user-visible message; the
// tools print its details.

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace lumivane {

inline constexpr std::uint32_t kFormatErrorCode = 0x8200000B;

class FormatError : public std::runtime_error {
public:
    // `offset` is the byte position in the document where reading failed.
    FormatError(std::size_t offset, std::string detail);

    std::uint32_t code() const noexcept { return kFormatErrorCode; }
    std::size_t offset() const noexcept { return offset_; }
    const std::string& detail() const noexcept { return detail_; }
    // Innermost class section being read when the error arose ("" outside any section).
    const std::string& className() const noexcept { return className_; }

    // Records the class being read, unless an inner section already did.
    void SetClassIfUnset(const std::string& className);

private:
    std::size_t offset_;
    std::string detail_;
    std::string className_;
};

}  // namespace lumivane
