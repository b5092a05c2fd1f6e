#include "standin_host/scratch_folder.h"

#include <windows.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

namespace standin {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder() {
    static int made = 0;
    folder = fs::temp_directory_path() /
             ("movie-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++made));
    fs::remove_all(folder);
    fs::create_directory(folder);
}

ScratchFolder::~ScratchFolder() {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

std::string ScratchFolder::path(const std::string& name) const {
    const std::u8string text = folder.u8string();
    return std::string(text.begin(), text.end()) + '\\' + name;
}

void ScratchFolder::put(const std::string& name, std::string_view bytes) const {
    std::ofstream file(Locate(name), std::ios::binary);
    if (!file.write(bytes.data(), bytes.size()).flush())
        throw std::runtime_error("cannot write " + name);
}

std::string ScratchFolder::contents(const std::string& name) const {
    std::ifstream file(Locate(name), std::ios::binary);
    std::string bytes(file ? fs::file_size(Locate(name)) : 0, '\0');
    if (!file.read(bytes.data(), bytes.size()))
        throw std::runtime_error("cannot read " + name);
    return bytes;
}

bool ScratchFolder::exists(const std::string& name) const {
    return fs::exists(Locate(name));
}

std::vector<std::string> ScratchFolder::names() const {
    std::vector<std::string> found;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
        const std::u8string name = entry.path().filename().u8string();
        found.emplace_back(name.begin(), name.end());
    }
    std::ranges::sort(found);
    return found;
}

fs::path ScratchFolder::Locate(const std::string& name) const {
    return folder / std::u8string(name.begin(), name.end());
}

}  // namespace standin
