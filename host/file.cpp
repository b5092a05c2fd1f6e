#include "host/file.h"

#include <tuple>

File::File(const std::wstring& path, DWORD access, DWORD sharing, DWORD disposition)
    : handle(CreateFileW(path.c_str(), access, sharing, nullptr, disposition, FILE_ATTRIBUTE_NORMAL,
                         nullptr)) {}

std::optional<std::int64_t> File::Move(std::int64_t distance, MoveOrigin origin) const {
    LARGE_INTEGER position;
    if (!handle || !SetFilePointerEx(handle.Get(), {.QuadPart = distance}, &position, origin))
        return std::nullopt;
    return position.QuadPart;
}

std::optional<std::int64_t> File::Length() const {
    LARGE_INTEGER length;
    if (!handle || !GetFileSizeEx(handle.Get(), &length))
        return std::nullopt;
    return length.QuadPart;
}

std::optional<std::size_t> File::Read(std::span<char> bytes) const {
    DWORD count = 0;
    if (!handle || !ReadFile(handle.Get(), bytes.data(), bytes.size(), &count, nullptr))
        return std::nullopt;
    return count;
}

std::optional<std::size_t> File::WriteSome(std::string_view bytes) const {
    DWORD count = 0;
    if (!handle || !WriteFile(handle.Get(), bytes.data(), bytes.size(), &count, nullptr))
        return std::nullopt;
    return count;
}

bool File::EndAtPointer() const {
    return handle && SetEndOfFile(handle.Get());
}

bool File::Commit() const {
    return handle && FlushFileBuffers(handle.Get());
}

std::optional<bool> File::IsSameFileAs(const File& other) const {
    BY_HANDLE_FILE_INFORMATION mine, theirs;
    if (!handle || !other.handle || !GetFileInformationByHandle(handle.Get(), &mine) ||
        !GetFileInformationByHandle(other.handle.Get(), &theirs))
        return std::nullopt;

    // Some network drives give every file the index zero, so size and birth are compared too.
    const auto identity = [](const BY_HANDLE_FILE_INFORMATION& file) {
        return std::tie(file.dwVolumeSerialNumber, file.nFileIndexHigh, file.nFileIndexLow,
                        file.nFileSizeHigh, file.nFileSizeLow, file.ftCreationTime.dwHighDateTime,
                        file.ftCreationTime.dwLowDateTime);
    };
    return identity(mine) == identity(theirs);
}
