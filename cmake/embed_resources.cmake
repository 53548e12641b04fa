# Writes a C++ source holding files as byte arrays and a table of them.
# Run with: cmake -DOUTPUT=file.cpp -DFUNCTION=Name -DENTRIES="id:Type:path|..." -P embed_resources.cmake
# Type is a ResourceType enumerator (Picture, Data).
set(arrays "")
set(table "")
set(index 0)
string(REPLACE "|" ";" entries "${ENTRIES}")
foreach(entry IN LISTS entries)
    string(REPLACE ":" ";" parts "${entry}")
    list(GET parts 0 id)
    list(GET parts 1 type)
    list(GET parts 2 path)
    file(READ "${path}" hex HEX)
    string(LENGTH "${hex}" length)
    if(length EQUAL 0)
        message(FATAL_ERROR "empty resource ${path}")
    endif()
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(APPEND arrays "alignas(16) constexpr std::uint8_t kData${index}[] = {${bytes}};\n")
    string(APPEND table "    {${id}, ResourceType::${type}, kData${index}},\n")
    math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.tmp" "// Generated from the files under resources/; do not edit.
#include \"platform/system/resource_module.h\"

namespace lumivane {
namespace {
${arrays}
constexpr ModuleResource kResources[] = {
${table}};
}  // namespace

std::span<const ModuleResource> ${FUNCTION}() { return kResources; }

}  // namespace lumivane
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
