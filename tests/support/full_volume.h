#pragma once

#include <optional>
#include <string>
#include <vector>

// A small volume of the tests' own, which scripts/test mounts when it runs as root, to show what a
// full disk does to a save. The tests that fill it take turns with it.

// Its folder, as Windows names it, emptied of what other tests left. None when no volume was
// mounted, and then the test says that it is skipped.
std::optional<std::string> FullVolumeFolder();

// Leaves no byte free on the volume of the folder, in a file named "filler".
void FillVolume(const std::string& folder);

// The names of the files in a folder.
std::vector<std::string> FilesIn(const std::string& folder);
