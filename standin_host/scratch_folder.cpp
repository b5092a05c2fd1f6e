#include "standin_host/scratch_folder.h"

#include <windows.h>

#include <algorithm>
#include <fstream>
#include <stdexcept>

#include "host/windows_handle.h"

namespace standin {

namespace fs = std::filesystem;

namespace {

// Removes a folder, named in the long form, and all that it holds. Windows takes a name in that
// form as it is given, whatever the length of the path, so that a name that ends in a dot or a
// space is removed too, and not looked for without them.
void RemoveLongFormTree(const std::wstring& folder) {
    WIN32_FIND_DATAW entry;
    const OwnedFileSearch search(FindFirstFileW((folder + L"\\*").c_str(), &entry));
    for (bool found = static_cast<bool>(search); found;
         found = FindNextFileW(search.Get(), &entry)) {
        const std::wstring_view name = entry.cFileName;
        if (name == L"." || name == L"..")
            continue;
        // A link is removed, never what it leads to; a read-only file as any other.
        const std::wstring path = folder + L'\\' + entry.cFileName;
        const DWORD attributes = entry.dwFileAttributes;
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT && attributes & FILE_ATTRIBUTE_DIRECTORY)
            RemoveDirectoryW(path.c_str());
        else if (attributes & FILE_ATTRIBUTE_DIRECTORY)
            RemoveLongFormTree(path);
        else if (SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL))
            DeleteFileW(path.c_str());
    }
    RemoveDirectoryW(folder.c_str());
}

void RemoveTree(const fs::path& folder) {
    RemoveLongFormTree(L"\\\\?\\" + folder.wstring());
}

}  // namespace

ScratchFolder::ScratchFolder() {
    static int made = 0;
    folder = fs::temp_directory_path() /
             ("movie-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(++made));
    RemoveTree(folder);
    fs::create_directory(folder);
}

ScratchFolder::~ScratchFolder() {
    RemoveTree(folder);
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
