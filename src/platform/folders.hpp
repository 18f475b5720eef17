#pragma once
// The user's folders, as the desktop knows them.
#include <filesystem>

namespace ondalume {

// The user's home folder ($HOME, else the password database's).
std::filesystem::path home_dir();
// The user's downloads folder (XDG DOWNLOAD, else $HOME/Downloads).
std::filesystem::path downloads_dir();
// Where the program keeps its own data (XDG data home, e.g. ~/.local/share).
std::filesystem::path user_data_dir();

}  // namespace ondalume
