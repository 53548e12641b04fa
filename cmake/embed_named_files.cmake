# Writes a C++ source holding files as byte arrays and a table of them by name.
# Run with: cmake -DOUTPUT=file.cpp -DFUNCTION=Name -DHEADER=dir/header.h
#                 -DENTRIES="name=path|..." -P embed_named_files.cmake
# The header declares `std::span<const EmbeddedFile> Name();` (EmbeddedFile: name and bytes).
set(arrays "")
set(table "")
set(index 0)
string(REPLACE "|" ";" entries "${ENTRIES}")
foreach(entry IN LISTS entries)
    string(FIND "${entry}" "=" split)
    string(SUBSTRING "${entry}" 0 ${split} name)
    math(EXPR start "${split} + 1")
    string(SUBSTRING "${entry}" ${start} -1 path)
    file(READ "${path}" hex HEX)
    string(LENGTH "${hex}" length)
    if(length EQUAL 0)
        message(FATAL_ERROR "empty file ${path}")
    endif()
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    string(APPEND arrays "alignas(16) constexpr std::uint8_t kData${index}[] = {${bytes}};\n")
    string(APPEND table "    {\"${name}\", kData${index}},\n")
    math(EXPR index "${index} + 1")
endforeach()
file(WRITE "${OUTPUT}.tmp" "// Generated from files under resources/; do not edit.
#include \"${HEADER}\"

namespace lumivane {
namespace {
${arrays}
constexpr EmbeddedFile kFiles[] = {
${table}};
}  // namespace

std::span<const EmbeddedFile> ${FUNCTION}() { return kFiles; }

}  // namespace lumivane
")
file(COPY_FILE "${OUTPUT}.tmp" "${OUTPUT}" ONLY_IF_DIFFERENT)
