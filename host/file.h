#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "host/windows_handle.h"

enum MoveOrigin : DWORD {
    FromStart = FILE_BEGIN,
    FromPointer = FILE_CURRENT,
    FromEnd = FILE_END,
};

// A file open through a Windows handle, which it owns. Nothing is buffered. Every operation on an
// empty File fails without calling Windows; one that Windows refuses leaves GetLastError as Windows
// set it.
class File {
public:
    File() = default;
    // Empty when Windows refuses.
    File(const std::wstring& path, DWORD access, DWORD sharing, DWORD disposition);
    // Takes over an open handle, or none.
    explicit File(HANDLE adopted) : handle(adopted) {}

    explicit operator bool() const { return static_cast<bool>(handle); }
    HANDLE Handle() const { return handle.Get(); }
    // Empty from here on.
    void Close() { handle.Reset(); }

    // The new position.
    std::optional<std::int64_t> Move(std::int64_t distance, MoveOrigin origin) const;
    std::optional<std::int64_t> Position() const { return Move(0, FromPointer); }
    std::optional<std::int64_t> Length() const;

    // The count read, which falls short only at the end of the file.
    std::optional<std::size_t> Read(std::span<char> bytes) const;
    [[nodiscard]] bool ReadExactly(std::span<char> bytes) const {
        return Read(bytes) == bytes.size();
    }
    // The count written, which falls short only when the volume is full.
    std::optional<std::size_t> WriteSome(std::string_view bytes) const;
    // False unless every byte was written.
    [[nodiscard]] bool Write(std::string_view bytes) const {
        return WriteSome(bytes) == bytes.size();
    }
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
    OwnedFileHandle handle;
};
