/*
 * Clears a small mounted volume, fills it to its last byte and lists the files in a folder, so
 * that a test can see what a save leaves on a full disk. FullVolumeFolder comes first, since it
 * tells whether there is a volume at all and removes the filler of an earlier test.
 */
#include "tests/support/full_volume.h"

#include <windows.h>

#include <doctest/doctest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

// Windows sees the root of the Linux side as this drive.
constexpr char LinuxRoot[] = "Z:";
constexpr std::size_t FillerBlockSize = 4096;

}  // namespace

std::optional<std::string> FullVolumeFolder() {
    const char* volume = std::getenv("FULL_VOLUME_FOLDER");
    if (!volume) {
        MESSAGE(
            "skipped: this case fills a small volume of its own, which scripts/test mounts "
            "only when it runs as root; none was given in FULL_VOLUME_FOLDER");
        return std::nullopt;
    }
    std::string folder = LinuxRoot + std::string(volume);
    std::ranges::replace(folder, '/', '\\');
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        std::filesystem::remove_all(entry.path());
    return folder;
}

void FillVolume(const std::string& folder) {
    const HANDLE filler = CreateFileA((folder + "\\filler").c_str(), GENERIC_WRITE, 0, nullptr,
                                      CREATE_ALWAYS, 0, nullptr);
    REQUIRE(filler != INVALID_HANDLE_VALUE);
    const std::string block(FillerBlockSize, 'f');
    DWORD written = 0;
    // A write that fails or falls short moves on to half the size, down to single bytes. With 5000
    // bytes free, one block of 4096 leaves 904, which writes of 512, 256, 128 and 8 use up.
    for (std::size_t size = block.size(); size > 0; size /= 2) {
        while (WriteFile(filler, block.data(), size, &written, nullptr) && written == size) {
        }
    }
    CloseHandle(filler);
}

std::vector<std::string> FilesIn(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::ranges::sort(names);
    return names;
}
