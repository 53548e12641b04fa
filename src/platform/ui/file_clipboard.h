#pragma once
// Files and paths on the desktop's clipboard, as file managers exchange them: a list of URIs
// ("text/uri-list"), with "x-special/gnome-copied-files" saying whether they were cut or
// copied, and plain text for other programs. Needs GTK (StartGtk); main thread only.

#include <functional>
#include <string>
#include <vector>

namespace lumivane::ui {

void CopyText(const std::string& text);
void CopyFiles(const std::vector<std::string>& uris);
// `got` gets the files on the clipboard and whether they were cut (to be moved); nothing when
// the clipboard holds no files.
void RequestFiles(std::function<void(const std::vector<std::string>& uris, bool move)> got);

}  // namespace lumivane::ui
