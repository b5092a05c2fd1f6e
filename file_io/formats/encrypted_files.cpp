//     | data | 0 to 7 zeros | "KFBFENCR" | magic2 4 | reserved 4 | plainLength 8 | reserved 40 |
//     |<-- Blowfish CBC --->|<----------------- the trailer, in clear ------------------------>|
//
// plainLength is believed only if the file holds that much.

#include "file_io/formats/encrypted_files.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string>

#include "file_io/files/file_result.h"
#include "file_io/files/names.h"
#include "file_io/files/opening.h"
#include "file_io/files/whole_files.h"
#include "host/disk_files.h"
#include "host/file_replacement.h"

namespace {

constexpr std::array TrailerMagic = {'K', 'F', 'B', 'F', 'E', 'N', 'C', 'R'};
constexpr std::uint32_t TrailerMagic2 = 0x2E90DDD1;
constexpr std::int64_t TrailerSize = 64;

// Large enough to make the cost of a read vanish, small enough to stay in the processor's cache.
constexpr std::size_t BfChunkSize = 128 * 1024;
static_assert(BfChunkSize % CipherBlockSize == 0);

struct EncryptedFileTrailer {
    std::array<char, 8> magic = TrailerMagic;
    std::uint32_t magic2 = TrailerMagic2;
    std::uint32_t reservedA = 0;
    std::uint64_t plainLength = 0;
    std::array<char, 40> reservedB = {};

    bool IsMarked() const { return magic == TrailerMagic && magic2 == TrailerMagic2; }

    std::int64_t PlainLengthIn(std::int64_t fileLength) const {
        const std::uint64_t wholeBlocks = (fileLength - TrailerSize) / CipherBlockSize;
        Require(plainLength <= wholeBlocks * CipherBlockSize, FileResultReadFailed);
        return plainLength;
    }
};
static_assert(sizeof(EncryptedFileTrailer) == TrailerSize &&
              offsetof(EncryptedFileTrailer, plainLength) == 16);

std::optional<EncryptedFileTrailer> ReadTrailer(const File& file, std::int64_t length) {
    if (length < TrailerSize)
        return std::nullopt;
    EncryptedFileTrailer trailer;
    Require(
        file.Move(length - TrailerSize, FromStart) && file.ReadExactly(WritableBytesOf(trailer)),
        FileResultReadFailed);
    return trailer.IsMarked() ? std::optional(trailer) : std::nullopt;
}

// One pass of a cipher over the start of a file.
struct Pass {
    Direction direction;
    bool chained;
    std::int64_t readLength;
    std::int64_t writeLength;  // ends in the same cipher block as readLength
    bool undoable = false;
};

// Carries a file through the cipher piece by piece, from the source to a target, or back over the
// source itself, where each piece goes back to where it was read: writing stays behind reading.
class Pump {
public:
    Pump(const File& source, std::string_view key) : source(source), key(key) {}

    void Run(const Pass& pass, const File& target) {
        if (pass.chained) {
            BlowfishChainContext context(key);
            Carry(pass, target, context,
                  pass.direction == Encrypting ? &BlowfishChainContext::ChainEncryptBuffer
                                               : &BlowfishChainContext::ChainDecryptBuffer);
        } else {
            BlowfishEcbContext context(key);
            Carry(pass, target, context,
                  pass.direction == Encrypting ? &BlowfishEcbContext::EcbEncryptBuffer
                                               : &BlowfishEcbContext::EcbDecryptBuffer);
        }
    }

    // Takes back a pass that ran in place. Its last piece may be half written and is restored from
    // the copy; the whole pieces before it go through the cipher the other way.
    void Undo(const Pass& pass, const File& target) {
        target.WriteAt(lastStart, lastOriginal);
        const Direction back = pass.direction == Encrypting ? Decrypting : Encrypting;
        Attempt([&] { Run({back, pass.chained, lastStart, lastStart}, target); });
    }

private:
    template <class Context, class Cipher>
    void Carry(const Pass& pass, const File& target, Context& context, Cipher cipher) {
        Require(source.Move(0, FromStart) && target.Move(0, FromStart), FileResultReadFailed);
        for (std::int64_t start = 0; start < pass.readLength; start += BfChunkSize) {
            const auto sizeUpTo = [start](std::int64_t end) -> std::size_t {
                return std::min<std::int64_t>(end - start, BfChunkSize);
            };
            const std::span bytes = piece.Span().first(sizeUpTo(pass.readLength));
            Require(source.ReadExactly(bytes), FileResultReadFailed);
            if (pass.undoable) {
                lastStart = start;
                lastOriginal = {copy.Data(), std::ranges::copy(bytes, copy.Data()).out};
            }

            const std::span padded = piece.Span().first(RoundUpToBlock(bytes.size()));
            std::ranges::fill(padded.subspan(bytes.size()), '\0');
            (context.*cipher)(padded);
            if (&target == &source)
                Require(target.Move(start, FromStart).has_value(), FileResultWriteFailed);
            WriteAtPointer(target, AsBytes(padded.first(sizeUpTo(pass.writeLength))),
                           WriteOverwrite);
        }
    }

    const File& source;
    const std::string_view key;
    Buffer piece{BfChunkSize};
    Buffer copy{BfChunkSize};
    std::int64_t lastStart = 0;
    std::string_view lastOriginal = "";
};

Pass PlanPass(const File& source, std::int64_t length, Direction direction) {
    if (direction == Encrypting)
        return {direction, true, length, RoundUpToBlock(length)};
    const auto trailer = ReadTrailer(source, length);
    // Keyed text is whole cipher blocks; anything else was never enciphered, and deciphering it
    // would leave noise that nothing turns back.
    if (!trailer) {
        Require(length % CipherBlockSize == 0, FileResultReadFailed);
        return {direction, false, length, length};
    }
    const std::int64_t plainLength = trailer->PlainLengthIn(length);
    return {direction, true, RoundUpToBlock(plainLength), plainLength};
}

// A full disk shows here, before a byte of the file has changed.
void TakeRoom(const File& file, std::int64_t length) {
    const std::string zeros(RoundUpToBlock(length) - length + TrailerSize, '\0');
    WriteAtPointer(file, zeros, WriteAppend);
}

// The pass, and the trailer after it when encrypting.
void WriteTransformed(Pump& pump, const Pass& pass, const File& target, std::int64_t length) {
    pump.Run(pass, target);
    if (pass.direction == Encrypting) {
        const EncryptedFileTrailer trailer{.plainLength = static_cast<std::uint64_t>(length)};
        WriteAtPointer(target, BytesOf(trailer), WriteOverwrite);
    }
}

// Whatever its name, a target may be the source itself, which is a file on a disk.
bool IsSourceItself(const File& source, const std::wstring& targetPath) {
    if (NamesDevice(targetPath))
        return false;
    const File target = OpenShared(targetPath, FILE_READ_ATTRIBUTES);
    return target && Require(source.IsSameFileAs(target), FileResultOpenFailed);
}

// A target that exists is emptied only once it is known to be another file. A device has no end.
File OpenOtherTarget(const std::wstring& path) {
    File target = OpenShared(path, GENERIC_WRITE, OPEN_ALWAYS);
    Require(static_cast<bool>(target), FileResultOpenFailed);
    Require(!IsDiskFile(target.Handle()) || target.EndAt(0), FileResultWriteFailed);
    return target;
}

// Transforms the held file where it lies; a step that fails has everything changed back, the
// padding and the trailer that a decryption cut off included, as far as the disk allows.
void TransformWhereItLies(const File& file, Pump& pump, Pass pass, std::int64_t length) {
    pass.undoable = true;
    Buffer cut;
    if (pass.writeLength < length) {
        cut = Buffer(length - pass.writeLength);
        Require(file.Move(pass.writeLength, FromStart) && file.ReadExactly(cut.Span()),
                FileResultReadFailed);
    }
    if (pass.direction == Encrypting)
        TakeRoom(file, length);

    // The cut waits until the rest is on the disk.
    const FileResult result = Attempt([&] {
        WriteTransformed(pump, pass, file, length);
        Require(file.Commit(), FileResultWriteFailed);
        if (cut.Size() > 0)
            Require(file.EndAtPointer() && file.Commit(), FileResultWriteFailed);
    });
    if (result != FileResultSuccess) {
        if (cut.Size() > 0)
            file.WriteAt(pass.writeLength, cut.Bytes());
        pump.Undo(pass, file);
        file.EndAt(length);
    }
    Require(result == FileResultSuccess, result);
}

// The source of a transform in place, held from its first read to its last step, and the pass
// planned from what it held then.
struct HeldSource {
    File file;
    std::int64_t length;
    Pass pass;
};

// A file that another writer, or another cipher function, has open is not held: it is left to them.
HeldSource Hold(const std::wstring& path, Direction direction, TurnPatience& patience) {
    File file = OpenHeld(path, patience);
    const std::int64_t length = Require(file.Length(), FileResultOpenFailed);
    const Pass pass = PlanPass(file, length, direction);
    return {std::move(file), length, pass};
}

// The new content goes into a new file beside the source, which takes the source's place once it
// is on the disk: a step that fails leaves every byte of the source as it was, and so does a host
// that dies meanwhile. Where Windows will not replace the source, it is transformed where it lies.
// The source is held meanwhile, so that another writer, or another cipher function, finds it in
// use; it is let go only in the rename's turn, and where that turn does not come, the source stays
// as it was, as for a file in use.
void TransformInPlace(const std::wstring& path, std::string_view key, Direction direction) {
    TurnPatience patience;
    HeldSource source = Hold(path, direction, patience);
    Pump pump(source.file, key);
    FileReplacement replacement(path);
    if (replacement) {
        const File file = replacement.TakeFile();
        WriteTransformed(pump, source.pass, file, source.length);
        Require(file.Commit(), FileResultWriteFailed);
    }
    const Placement placement = replacement.Place(source.file, patience);
    if (placement == Placement::Placed)
        return;
    Require(placement == Placement::Refused, FileResultWriteFailed);
    // Let go for a rename that was refused, it is held again, and what it holds then is what
    // changes: another writer may have changed it meanwhile.
    if (!source.file)
        source = Hold(path, direction, patience);
    TransformWhereItLies(source.file, pump, source.pass, source.length);
}

}  // namespace

void TransformFileBF(const char* sourceName, std::string_view key, const char* targetName,
                     Direction direction) {
    const std::wstring sourcePath = ToWideFileName(sourceName);
    if (!targetName)
        return TransformInPlace(sourcePath, key, direction);
    File source = OpenShared(sourcePath, GENERIC_READ);
    const std::int64_t length = Require(source.Length(), FileResultOpenFailed);
    const Pass pass = PlanPass(source, length, direction);

    const std::wstring targetPath = ToWideFileName(targetName);
    if (IsSourceItself(source, targetPath)) {
        source.Close();
        return TransformInPlace(sourcePath, key, direction);
    }
    Pump pump(source, key);
    ReplaceWholeFile(
        targetPath, [&] { return OpenOtherTarget(targetPath); },
        [&](const File& target) { WriteTransformed(pump, pass, target, length); });
}

void WriteTextFileBF(const char* name, std::string_view text, std::string_view key) {
    Buffer data = Buffer::CopyOf(text);
    BlowfishChainContext(key).ChainEncryptBuffer(data.Padded());
    const EncryptedFileTrailer trailer{.plainLength = text.size()};
    OverwriteFile(name, {AsBytes(data.Padded()), BytesOf(trailer)});
}

Buffer ReadTextFileBF(const char* name, std::string_view key) {
    Buffer data = ReadWholeFile(name);
    if (data.Size() >= TrailerSize) {
        EncryptedFileTrailer trailer;
        std::ranges::copy(data.Span().last(TrailerSize), WritableBytesOf(trailer).begin());
        if (trailer.IsMarked())
            data.Shorten(RoundUpToBlock(trailer.PlainLengthIn(data.Size())));
    }
    BlowfishChainContext(key).ChainDecryptBuffer(data.Padded());
    return data;
}

bool HasEncryptedTrailer(const char* name) {
    bool found = false;
    Attempt([&] {
        const File file = OpenShared(ToWideFileName(name), GENERIC_READ);
        found = ReadTrailer(file, file.Length().value_or(0)).has_value();
    });
    return found;
}
