/*
 * Works at the pointer that Windows keeps for the open handle, so a read or write begins where the
 * last operation left it. Overwrites go straight to the file, while appends and inserts share
 * InsertAt, which lengthens the file first and tries to restore it on failure.
 */
#include "file_io/files/pointer.h"

#include <algorithm>

#include "file_io/files/settings.h"
#include "host/ascii.h"

namespace {

constexpr std::int32_t NoPosition = -1;

// The new bytes, followed by the `restSize` bytes at the pointer.
Buffer JoinWithRest(const File& file, std::string_view bytes, std::int64_t restSize) {
    Buffer joined;
    const FileResult result = AttemptAndRecord([&] {
        joined = Buffer(bytes.size() + restSize);
        bytes.copy(joined.Data(), bytes.size());
        Require(file.ReadExactly(joined.Span().subspan(bytes.size())), FileResultReadFailed);
    });
    // AttemptAndRecord has caught the failure, so it is thrown again to stop InsertAt before it
    // writes.
    Require(result == FileResultSuccess, result);
    return joined;
}

// What lands beyond the old end is written first, so a full disk shows before an old byte is lost.
void InsertAt(const File& file, std::int64_t position, std::string_view bytes) {
    const std::int64_t length = Require(file.Length(), FileResultWriteFailed);
    // A pointer beyond the end has no bytes behind it to move, and the difference would be
    // negative.
    const std::int64_t restSize = std::max<std::int64_t>(length - position, 0);
    const FileResult result = Attempt([&] {
        const Buffer joined = restSize > 0 ? JoinWithRest(file, bytes, restSize) : Buffer();
        const std::string_view content = restSize > 0 ? joined.Bytes() : bytes;
        // Inserting 3 bytes at position 4 of 10 gives a rest of 6 and a content of 9. Reading the
        // rest has left the pointer at 10, so the last 3 bytes land there, and the first 6 then
        // replace positions 4 to 9.
        Require(file.Write(content.substr(restSize)), FileResultWriteFailed);
        if (restSize > 0 &&
            !(file.WriteAt(position, content.substr(0, restSize)) && file.Move(0, FromEnd))) {
            // From bytes.size() on, the content is the old rest, which goes back to where it was
            // read.
            file.WriteAt(position, content.substr(bytes.size()));
            throw FileFailure{FileResultWriteFailed};
        }
    });
    if (result != FileResultSuccess) {
        // Cuts off what was written beyond the old end.
        file.EndAt(length);
        file.Move(position, FromStart);
        throw FileFailure{result};
    }
}

}  // namespace

std::int32_t TellPointer(const File& file) {
    const std::int64_t position = file.Position().value_or(NoPosition);
    return position <= INT32_MAX ? position : NoPosition;
}

bool MovePointerFrom(const File& file, std::int32_t distance, const char* from) {
    const char initial = ToLowerAscii(*from);
    const MoveOrigin origin = initial == 'b' || initial == 's' ? FromStart
                              : initial == 'e'                 ? FromEnd
                                                               : FromPointer;
    return file.Move(distance, origin).has_value();
}

std::int64_t GetRemainingBytes(const File& file) {
    const std::int64_t length = Require(file.Length(), FileResultReadFailed);
    return std::max<std::int64_t>(length - Require(file.Position(), FileResultReadFailed), 0);
}

Buffer ReadAtPointer(const File& file, std::int64_t count) {
    // A negative count becomes a huge unsigned size, which Buffer refuses with
    // FileResultOutOfMemory.
    Buffer bytes(count);
    // Asking for 100 bytes with 40 left gives a buffer of 40.
    bytes.Shorten(Require(file.Read(bytes.Span()), FileResultReadFailed));
    return bytes;
}

void WriteAtPointer(const File& file, std::string_view bytes, WriteMode mode) {
    if (mode == WriteOverwrite)
        return Require(file.Write(bytes), FileResultWriteFailed);
    const MoveOrigin origin = mode == WriteAppend ? FromEnd : FromPointer;
    // For an append the move answers with the length, so InsertAt finds no rest and never reads.
    InsertAt(file, Require(file.Move(0, origin), FileResultWriteFailed), bytes);
}
