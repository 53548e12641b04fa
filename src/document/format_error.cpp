/*
 * Builds the format error's message from the offset, an optional class and the detail, and
 * rebuilds it once a class is recorded.
 */
#include "document/format_error.h"

namespace lumivane {

namespace {
std::string Describe(std::size_t offset, const std::string& className, const std::string& detail) {
    std::string text = "scene document format error at offset " + std::to_string(offset);
    if (!className.empty()) {
        text += " in class " + className;
    }
    return text + ": " + detail;
}
}  // namespace

FormatError::FormatError(std::size_t offset, std::string detail)
    : std::runtime_error(Describe(offset, {}, detail)), offset_(offset), detail_(std::move(detail)) {}

void FormatError::SetClassIfUnset(const std::string& className) {
    if (className_.empty() && !className.empty()) {
        className_ = className;
        // Reassigning the base rebuilds what(), so the message now names the class; later calls
        // leave both the class and the message unchanged.
        static_cast<std::runtime_error&>(*this) = std::runtime_error(Describe(offset_, className_, detail_));
    }
}

}  // namespace lumivane
