// The Binary wrapper's bytes to and from files. Each method answers with the bytes it has moved,
// also when it records a failure.

#include <algorithm>

#include "automation_bridge/base/disk_file.h"
#include "automation_bridge/helpers/binary_wrapper.h"
#include "host/file_replacement.h"

namespace {

constexpr std::int32_t WholeFile = -1;

File RequireOpen(File file) {
    ThrowLastErrorIfFalse(static_cast<bool>(file));
    return file;
}

void WriteAll(const File& file, std::string_view bytes, CValueHolder& count) {
    if (bytes.empty())
        return;
    const std::size_t written = ThrowLastErrorIfEmpty(file.WriteSome(bytes));
    count.SetInteger(written);
    if (written < bytes.size())
        RaiseError(ERROR_DISK_FULL);
}

// Moves to the offset, from the end if it is negative, and returns how far it is from the end.
// An offset before the start of the file reads from its start.
std::int64_t SeekToRead(const File& file, std::int32_t offset) {
    const std::int64_t size = ThrowLastErrorIfEmpty(file.Length());
    const std::int64_t left = offset > 0 ? size - offset : -std::int64_t{offset};
    if (left < size)
        ThrowLastErrorIfEmpty(file.Move(offset, offset > 0 ? FromStart : FromEnd));
    return left;
}

}  // namespace

void CBinaryWrapper::ReadFromFile(CRequest& request) {
    request.args.ExpectCount(1, 3);
    const CDiskFile name(request.args[0].ExpectText());
    const std::int32_t offset = request.args[1].ExpectIntegerOrVoid().value_or(0);
    const std::int32_t wanted = request.args[2].ExpectIntegerOrVoid().value_or(WholeFile);
    request.result.SetInteger(0);

    const File file = RequireOpen(name.OpenExisting(GENERIC_READ, FILE_SHARE_READ));
    std::int64_t count = wanted == WholeFile ? ThrowLastErrorIfEmpty(file.Length()) : wanted;
    // From the start of the file, the buffer gets as many bytes as were asked for, read or not.
    if (offset != 0)
        count = std::min(count, SeekToRead(file, offset));
    buffer.RemoveAll();
    buffer.SetSize(count);
    if (buffer.IsEmpty())
        return;

    const std::size_t read =
        ThrowLastErrorIfEmpty(file.Read({buffer.data(), buffer.View().size()}));
    if (read == 0)
        RaiseError(ERROR_HANDLE_EOF);
    request.result.SetInteger(read);
}

void CBinaryWrapper::WriteToFile(CRequest& request) {
    request.args.ExpectCount(1);
    const CDiskFile name(request.args[0].ExpectText());
    request.result.SetInteger(0);

    // The old file stays whole until the new one beside it is on the disk and takes its place.
    TurnPatience patience;
    const Placement placement = ReplaceFileContent(
        name.WidePath(),
        [&](const File written) {
            WriteAll(written, buffer.View(), request.result);
            ThrowLastErrorIfFalse(written.Commit());
        },
        patience);
    if (placement == Placement::Placed)
        return;
    ThrowLastErrorIfFalse(placement == Placement::Refused);
    request.result.SetInteger(0);
    const File file = RequireOpen(name.Create());
    WaitOutRename(file, patience);
    WriteAll(file, buffer.View(), request.result);
}

void CBinaryWrapper::AppendToFile(CRequest& request) {
    request.args.ExpectCount(1, 3);
    const CDiskFile name(request.args[0].ExpectText());
    const std::optional offset = request.args[1].ExpectIntegerOrVoid();
    const bool endsFile = request.args[2].ExpectIntegerOrVoid().value_or(0) != 0;
    request.result.SetInteger(0);

    const File file = RequireOpen(name.OpenAlways());
    WaitOutRename(file);
    ThrowLastErrorIfEmpty(
        file.Move(offset.value_or(0), offset && *offset >= 0 ? FromStart : FromEnd));
    WriteAll(file, buffer.View(), request.result);
    if (endsFile)
        ThrowLastErrorIfFalse(file.EndAtPointer());
}
