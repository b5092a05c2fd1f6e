#include "file_io/formats/text_at_pointer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>

#include "file_io/files/settings.h"
#include "file_io/formats/encodings.h"
#include "file_io/formats/search.h"

namespace {

constexpr std::size_t ChunkLimit = 256;

// By ReturnStyle.
constexpr std::string_view LineEnds[] = {"\r\n", "\r", "\n"};

// Up to this count, asking Windows how much remains costs more than a block that is too large.
constexpr std::int32_t SmallReadLimit = 64 * 1024;

// Looks ahead of a file's pointer in constant memory. Offsets count from where the pointer stood,
// and it goes back there unless Finish moves it on. A failure of Windows throws.
class Scan {
public:
    explicit Scan(const File& file) : file(file) {}
    Scan(const Scan&) = delete;
    Scan& operator=(const Scan&) = delete;
    ~Scan() {
        if (pointer != 0)
            file.Move(-pointer, FromPointer);
    }

    // The offset of the first match, which is `matchLength` bytes long. `search` gives its place in
    // a string_view, or npos.
    template <class Search>
    std::optional<std::int64_t> Find(std::size_t matchLength, Search search) {
        for (bool more = true; more;) {
            more = ReadMore();
            const std::string_view unseen(window.data() + ruledOut, filled - ruledOut);
            if (const std::size_t match = search(unseen); match != unseen.npos) {
                ruledOut += match;
                return windowOffset + ruledOut;
            }
            // A match may begin in the last few bytes and end in the next piece.
            ruledOut = filled - std::min(unseen.size(), matchLength - 1);
        }
        return std::nullopt;
    }

    // The bytes from the match on: at least `count` of them unless the file ends first.
    std::string_view FromMatch(std::size_t count) {
        while (filled - ruledOut < count && ReadMore()) {
        }
        return {window.data() + ruledOut, filled - ruledOut};
    }

    std::int64_t BytesRead() const { return windowOffset + filled; }

    // The first bytes; they are read again if the window has moved past them.
    Buffer Front(std::int64_t count) {
        if (windowOffset == 0)
            return Buffer::CopyOf({window.data(), static_cast<std::size_t>(count)});
        Buffer bytes(count);
        MoveTo(0);
        Require(Read(bytes.Span()) == bytes.Size(), FileResultReadFailed);
        return bytes;
    }

    void Finish(std::int64_t offset) {
        MoveTo(offset);
        pointer = 0;
    }

private:
    // Reads begin small, as most lines are, and grow while nothing is found.
    static constexpr std::size_t FirstPieceSize = 512;
    static constexpr std::size_t LargestPieceSize = 32 * 1024;

    bool ReadMore() {
        if (filled + pieceSize > window.size()) {
            windowOffset += ruledOut;
            filled -= ruledOut;
            std::memmove(window.data(), window.data() + ruledOut, filled);
            ruledOut = 0;
        }
        const std::size_t count = Read(std::span(window).subspan(filled, pieceSize));
        filled += count;
        pieceSize = std::min(2 * pieceSize, LargestPieceSize);
        return count > 0;
    }

    std::size_t Read(std::span<char> bytes) {
        const std::size_t count = Require(file.Read(bytes), FileResultReadFailed);
        pointer += count;
        return count;
    }

    void MoveTo(std::int64_t offset) {
        if (offset != pointer)
            Require(file.Move(offset - pointer, FromPointer), FileResultReadFailed);
        pointer = offset;
    }

    const File& file;
    std::int64_t pointer = 0;
    std::size_t pieceSize = FirstPieceSize;
    std::array<char, LargestPieceSize + ChunkLimit> window;
    std::int64_t windowOffset = 0;
    std::size_t filled = 0;
    std::size_t ruledOut = 0;  // bytes of the window at which no match begins
};

std::optional<std::int64_t> FindText(Scan& scan, std::string_view text) {
    if (text.size() > ChunkLimit)
        return std::nullopt;
    return scan.Find(text.size(),
                     [text](auto bytes) { return FindIgnoringAsciiCase(bytes, text); });
}

std::size_t FindLineEnd(std::string_view bytes) {
    const auto end =
        std::ranges::find_if(bytes, [](char byte) { return byte == '\r' || byte == '\n'; });
    return end != bytes.end() ? end - bytes.begin() : bytes.npos;
}

std::optional<Buffer> ScanLine(const File& file) {
    constexpr std::size_t PairLength = 2;
    Scan scan(file);
    const auto end = scan.Find(1, FindLineEnd);
    if (scan.BytesRead() == 0) {
        file.Move(0, FromEnd);  // from beyond it
        return std::nullopt;
    }

    std::size_t endLength = 0;
    if (end) {
        const std::string_view ending = scan.FromMatch(PairLength);
        endLength = ending.starts_with("\r\n") || ending.starts_with("\n\r") ? PairLength : 1;
    }
    const std::int64_t length = end.value_or(scan.BytesRead());
    Buffer line = scan.Front(length);
    scan.Finish(length + endLength);
    return line;
}

std::optional<Buffer> ScanChunk(const File& file, std::string_view delimiter) {
    Scan scan(file);
    const auto length = FindText(scan, delimiter);
    if (!length)
        return std::nullopt;
    Buffer chunk = scan.Front(*length);
    scan.Finish(*length + delimiter.size());
    return chunk;
}

template <class Scanner>
Buffer RecordFind(Scanner scanner) {
    std::optional<Buffer> found;
    Attempt([&] { found = scanner(); });
    SetFileResult(found ? FileResultSuccess : FileResultNotFound);
    return std::move(found).value_or(Buffer());
}

}  // namespace

Buffer ReadTextAtPointer(const File& file, std::int32_t count) {
    Buffer text;
    std::int64_t size = count;
    const FileResult result = Attempt([&] {
        if (count < 0)
            size = GetRemainingBytes(file);
        else if (count > SmallReadLimit)
            size = std::min(size, GetRemainingBytes(file));
        if (size > 0)
            text = ReadAtPointer(file, size);
    });
    if (count > 0 || size != 0)
        SetFileResult(result);
    return text;
}

Buffer ReadLineAtPointer(const File& file) {
    return RecordFind([&] { return ScanLine(file); });
}

Buffer ReadChunkAtPointer(const File& file, std::string_view delimiter) {
    return RecordFind([&] { return ScanChunk(file, delimiter); });
}

bool SeekText(const File& file, std::string_view text, SeekSide side) {
    std::optional<std::int64_t> start;
    const bool scanned = Succeeds([&] {
        Scan scan(file);
        start = FindText(scan, text);
        if (start)
            scan.Finish(*start + (side == SeekAfter ? text.size() : 0));
    });
    return scanned && start;
}

void WriteLineAtPointer(const File& file, std::string_view text, WriteMode mode) {
    const std::string_view end = LineEnds[settings.returnStyle];
    Buffer line(text.size() + end.size());
    end.copy(line.Data() + text.copy(line.Data(), text.size()), end.size());
    WriteAtPointer(file, line.Bytes(), mode);
}

bool ReadUtf8HeaderAtPointer(const File& file) {
    std::array<char, Utf8Mark.size()> bytes;
    if (file.ReadExactly(bytes) && AsBytes(bytes) == Utf8Mark)
        return true;
    file.Move(0, FromStart);
    return false;
}
