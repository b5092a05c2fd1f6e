#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace standin {

// A new, empty folder for a movie's files, removed with everything in it. Names are in UTF-8.
class ScratchFolder {
public:
    ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    ~ScratchFolder();

    // The full path of a name in the folder; of no name, the folder with a separator at its end.
    std::string path(const std::string& name = {}) const;
    void put(const std::string& name, std::string_view bytes) const;
    // Throws when there is no such file.
    std::string contents(const std::string& name) const;
    bool exists(const std::string& name) const;
    // Of all the files in the folder, in order.
    std::vector<std::string> names() const;

private:
    std::filesystem::path Locate(const std::string& name) const;

    std::filesystem::path folder;
};

}  // namespace standin
