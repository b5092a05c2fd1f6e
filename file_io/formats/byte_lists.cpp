/*
 * Turns the host's lists into the raw bytes of a file and back. Reading appends to a list piece by
 * piece. Writing first tries to gather the whole list in one Buffer for WriteWholeFile or
 * WriteAtPointer; without a block for it, WriteInPieces sends the elements through an array on the
 * stack, and inserts are refused.
 */
#include "file_io/formats/byte_lists.h"

#include <algorithm>
#include <array>
#include <climits>
#include <optional>

#include "file_io/files/names.h"
#include "file_io/files/opening.h"
#include "file_io/files/settings.h"
#include "file_io/files/whole_files.h"
#include "host/file_replacement.h"

namespace {

using Piece = std::array<char, 32 * 1024>;

constexpr std::int32_t WholeRest = -1;

// Has the host make each of the 256 values once, so that a byte costs one call.
class ByteValues {
public:
    // The parameter's type turns a negative char into 128 to 255, which keeps the index within the
    // array. The pointer leads into this object and is good only as long as it lives.
    const HostValue* operator[](std::uint8_t byte) {
        std::optional<LingoValue>& value = values[byte];
        if (!value)
            value.emplace(MakeValue(&IHostUtilities::MakeInteger, byte));
        return value->Address();
    }

private:
    std::array<std::optional<LingoValue>, UCHAR_MAX + 1> values;
};

// Fills `bytes` from the elements after the first `skipped`.
void CopyElements(const HostValue& list, std::int32_t skipped, std::span<char> bytes) {
    IHostUtilities& utilities = *Services().hostUtilities;
    // The index is raised before it is used, so with none skipped the first element asked for is
    // number 1.
    for (char& byte : bytes) {
        std::int32_t number = 0;
        const bool isNumber =
            utilities.ReadInteger(ElementAt(list, ++skipped).Address(), &number) == S_OK;
        // Only the low eight bits are kept: 256 becomes 0 and -1 becomes 255. An element that
        // cannot be read as an integer becomes 0.
        byte = static_cast<char>(isNumber ? number : 0);
    }
}

std::optional<Buffer> RoomFor(const HostValue& list) {
    std::optional<Buffer> room;
    // Plain Attempt leaves the recorded result alone, since the callers still have another way to
    // go.
    Attempt([&] { room.emplace(CountOf(list)); });
    return room;
}

void WriteInPieces(const File& file, const HostValue& list) {
    Piece piece;
    const std::size_t count = CountOf(list);
    // A list of 70000 elements goes out as 32768, 32768 and 4464 bytes.
    for (std::size_t done = 0; done < count; done += piece.size()) {
        const std::span bytes(piece.data(), std::min(piece.size(), count - done));
        CopyElements(list, done, bytes);
        WriteAtPointer(file, AsBytes(bytes), WriteOverwrite);
    }
}

// For want of a block for the bytes. A file that cannot be opened answers as the block did.
FileResult WriteFileInPieces(const char* name, const HostValue& list, WriteMode mode) {
    if (mode == WriteOverwrite) {
        const FileResult result = Attempt(
            [&] { OverwriteFile(name, [&](const File& file) { WriteInPieces(file, list); }); });
        return result == FileResultSuccess || result == FileResultWriteFailed
                   ? result
                   : FileResultOutOfMemory;
    }
    std::optional<PendingFile> file;
    const auto open = [&] {
        file.emplace(ToWideFileName(name), OpenFlagRead | OpenFlagWrite | OpenFlagOpenAlways);
    };
    // The mode is tested first, so a refused insert opens nothing and creates no file or folder.
    if (mode == WriteInsert || !Succeeds(open))
        return FileResultOutOfMemory;

    const File& opened = **file;
    WaitOutRename(opened);
    const auto start = opened.Length();
    // Setting the end where it already is changes no byte. It puts the pointer there for the
    // append, and stops early where the end cannot be set.
    if (!start || !opened.EndAt(*start))
        return FileResultWriteFailed;
    const FileResult result = Attempt([&] { WriteInPieces(opened, list); });
    // Without Keep, a file created by this open is deleted again; one that was there is cut back
    // to its former length.
    if (result == FileResultSuccess)
        file->Keep();
    else
        opened.EndAt(*start);
    return result;
}

}  // namespace

LingoValue ReadByteListFile(const char* name) {
    LingoValue list = MakeEmptyList();
    // A file that cannot be opened arrives as an empty File, whose failing Read gives
    // FileResultReadFailed.
    ReadByteListAtPointer(OpenShared(ToWideFileName(name), GENERIC_READ), WholeRest, list.Get());
    return list;
}

void ReadByteListAtPointer(const File& file, std::int32_t count, const HostValue& list) {
    Require(count != 0, FileResultReadFailed);
    IHostLists& lists = *Services().hostLists;
    ByteValues values;
    Piece piece;
    // A negative count becomes a limit that no file reaches, so the end of the file stops the
    // loop. A count of 40000 asks for 32768 bytes and then 7232.
    for (std::uint64_t wanted = count > 0 ? count : UINT64_MAX; wanted > 0;) {
        const std::span room(piece.data(), std::min<std::uint64_t>(piece.size(), wanted));
        const std::int32_t read = Require(file.Read(room), FileResultReadFailed);
        // An end before `count` bytes is no failure: the list keeps what there was.
        if (read == 0)
            return;
        std::int32_t appended = 0;
        try {
            for (; appended < read; ++appended)
                RequireMade(lists.ListAppend(&list, values[piece[appended]]));
        } catch (const FileFailure&) {
            // Steps back over the bytes that did not reach the list: with 100 read and 60
            // appended, the pointer moves by -40.
            file.Move(appended - read, FromPointer);
            throw;
        }
        wanted -= read;
    }
}

FileResult WriteByteListFile(const char* name, const HostValue& list, WriteMode mode) {
    std::optional<Buffer> bytes = RoomFor(list);
    if (!bytes)
        return WriteFileInPieces(name, list, mode);
    return AttemptAndRecord([&] {
        // The elements are gathered before the file is opened, so a failure here leaves it
        // untouched.
        CopyElements(list, 0, bytes->Span());
        WriteWholeFile(name, bytes->Bytes(), mode);
    });
}

void WriteByteListAtPointer(const File& file, const HostValue& list, WriteMode mode) {
    std::optional<Buffer> bytes = RoomFor(list);
    if (!bytes) {
        Require(mode != WriteInsert, FileResultOutOfMemory);
        return WriteInPieces(file, list);
    }
    CopyElements(list, 0, bytes->Span());
    WriteAtPointer(file, bytes->Bytes(), mode);
}
