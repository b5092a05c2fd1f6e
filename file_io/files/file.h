#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

enum MoveOrigin : DWORD {
    FromStart = FILE_BEGIN,
    FromPointer = FILE_CURRENT,
    FromEnd = FILE_END,
};

// Owns a Windows file handle. Nothing is buffered, and every operation on an empty File fails.
class File {
public:
    File() = default;
    // Empty when Windows refuses.
    File(const std::wstring& path, DWORD access, DWORD sharing, DWORD disposition);
    // Takes over an open handle, or none.
    explicit File(HANDLE adopted) : handle(adopted != INVALID_HANDLE_VALUE ? adopted : nullptr) {}
    File(File&& other) noexcept : handle(std::exchange(other.handle, nullptr)) {}
    ~File();

    explicit operator bool() const { return handle != nullptr; }
    HANDLE Handle() const { return handle; }

    // The new position.
    std::optional<std::int64_t> Move(std::int64_t distance, MoveOrigin origin) const;
    std::optional<std::int64_t> Position() const { return Move(0, FromPointer); }
    std::optional<std::int64_t> Length() const;

    // The count read, which falls short only at the end of the file.
    std::optional<std::size_t> Read(std::span<char> bytes) const;
    [[nodiscard]] bool ReadExactly(std::span<char> bytes) const {
        return Read(bytes) == bytes.size();
    }
    // False unless every byte was written.
    [[nodiscard]] bool Write(std::string_view bytes) const;
    bool WriteAt(std::int64_t position, std::string_view bytes) const {
        return Move(position, FromStart) && Write(bytes);
    }

    bool EndAtPointer() const;
    bool EndAt(std::int64_t length) const { return Move(length, FromStart) && EndAtPointer(); }
    // Waits until what was written is on the disk.
    [[nodiscard]] bool Commit() const;

    // Whatever the two were called when they were opened.
    std::optional<bool> IsSameFileAs(const File& other) const;

private:
    HANDLE handle = nullptr;
};
