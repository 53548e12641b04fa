#pragma once
// `lumivane-scene classes [NAME] [--markdown]`: the class reference, as
// aligned text for a terminal or as the Markdown of docs/classes.md.

#include <cstdio>
#include <optional>
#include <span>
#include <string>

#include "class_reference.h"

namespace lumivane::tools {

// The command's own usage lines.
extern const char* const kClassesUsage;

// The whole reference as Markdown (docs/classes.md).
std::string ClassesMarkdown();
// One class as aligned text, or as a Markdown section.
std::string ClassText(const ClassReference& cls);
std::string ClassMarkdown(const ClassReference& cls);

struct ClassesOptions {
    std::optional<std::string> name;  // one class, with the sections it holds
    bool markdown = false;
};

// Parses the arguments after "classes". False with what is wrong in `error`.
bool ParseClassesArguments(std::span<const std::string> args, ClassesOptions& out,
                           std::string& error);

// Prints the reference; 2 with a message on `err` for an unknown class name.
int RunClasses(const ClassesOptions& options, std::FILE* out, std::FILE* err);

}  // namespace lumivane::tools
