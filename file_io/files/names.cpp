#include "file_io/files/names.h"

#include <algorithm>

#include "file_io/files/services.h"
#include "file_io/files/settings.h"

namespace {

constexpr std::size_t FileNameBufferSize = 1024;
// "C:", or the two backslashes of a network path.
constexpr std::size_t PathRootLength = 2;

std::wstring ToWideText(const char* text) {
    const UINT codePage = settings.unicodeHost ? CP_UTF8 : settings.fileCodePage;
    wchar_t wide[FileNameBufferSize];
    return MultiByteToWideChar(codePage, 0, text, -1, wide, FileNameBufferSize) > 0 ? wide : L"";
}

// Empty when the host names no folder or the path is too long.
std::string InMovieFolder(IHostRuntime& runtime, const char* relativeName) {
    char folder[FileNameBufferSize + 1] = {};
    if (runtime.ExpandPath("@", folder, FileNameBufferSize) != S_OK)
        return {};
    std::string path = folder;
    // A folder that fills the buffer may have been cut by the host.
    if (path.size() + 1 >= FileNameBufferSize)
        return {};
    path += relativeName;
    if (path.size() > FileNameBufferSize)
        return {};

    // Movies made on any platform name their files with its separator.
    std::replace_if(
        path.begin() + std::min(PathRootLength, path.size()), path.end(),
        [](char character) { return character == ':' || character == '/'; }, '\\');
    return path;
}

}  // namespace

std::wstring ToWideFileName(const char* name) {
    if (const auto& runtime = Services().hostRuntime; runtime && *name == '@')
        return ToWideText(InMovieFolder(*runtime, name + 1).c_str());
    return ToWideText(name);
}
