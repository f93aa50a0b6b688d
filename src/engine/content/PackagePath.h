#pragma once
#include <string>

namespace engine {

// On Android the files shipped inside the application package are named
// "<data folder>!assets/<path>": the data folder is the package file and "!assets" the
// streaming folder inside it. Off the device the package is a folder tree whose streaming
// folder is Application::StreamingAssetsPath(). Returns the file a name of that form stands for
// there; any other path comes back unchanged. Main thread only (reads the running Player).
std::string PackageFilePath(const std::string& path);

}  // namespace engine
