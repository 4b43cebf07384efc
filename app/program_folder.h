#pragma once
// Where the program lives and where a user's own configuration goes.

#include <string>

namespace tessaro {

// The folder that holds the running executable (not the working directory).
std::string ProgramFolder();

// $XDG_CONFIG_HOME/tessaro, else ~/.config/tessaro; on Windows %APPDATA%\Tessaro.
// Paths here are UTF-8.
std::string UserConfigFolder();

// True when a new file can be created in the folder.
bool FolderWritable(const std::string& folder);

}  // namespace tessaro
