/*
 * Serves the Lingo functions that work on an open file, which a script names by the number that
 * kfGetFile gave it. FileOf turns that number into a File, and a core then reads, writes or seeks
 * at the file's own pointer. The helpers take the write mode, the seek side or the number type as
 * a parameter, so that overwriting and inserting, for instance, share one path. Arguments are
 * converted before the core runs, so one that cannot be converted ends the call before the file
 * changes.
 */
#include "file_io/files/file_numbers.h"
#include "file_io/files/settings.h"
#include "file_io/formats/byte_lists.h"
#include "file_io/formats/encodings.h"
#include "file_io/formats/numbers.h"
#include "file_io/formats/text_at_pointer.h"
#include "file_io/lingo/answers.h"
#include "file_io/lingo/functions.h"

namespace {

// Everything fails on the file of an unknown number, so each function gives its usual failure.
const File& FileOf(const LingoCall& call) {
    return FileByNumber(call.Integer(0));
}

HRESULT Seek(LingoCall& call, SeekSide side) {
    // Fetched in a statement of its own because C++ does not fix the order in which the arguments
    // of one call are evaluated, and the Lingo arguments are to be read in order.
    const File& file = FileOf(call);
    return call.AnswerInteger(SeekText(file, call.Text(1), side));
}

HRESULT WriteText(LingoCall& call, decltype(WriteAtPointer) write, WriteMode mode) {
    const File& file = FileOf(call);
    // Read outside Succeeds, so that a value the host cannot convert fails the statement instead
    // of being answered as a failed write.
    const char* text = call.Text(1);
    return call.AnswerInteger(Succeeds([&] { write(file, text, mode); }));
}

HRESULT WriteBytes(LingoCall& call, WriteMode mode) {
    const File& file = FileOf(call);
    const HostValue& list = call.Value(1);
    return call.AnswerInteger(Succeeds([&] { WriteByteListAtPointer(file, list, mode); }));
}

template <class Number>
HRESULT ReadInteger(LingoCall& call) {
    // The number type decides how the same bits are read: the byte FF gives -1 as std::int8_t and
    // 255 as std::uint8_t.
    return call.AnswerInteger(ReadNumberAtPointer<Number>(FileOf(call)));
}

template <class Number>
HRESULT WriteInteger(LingoCall& call, WriteMode mode) {
    const File& file = FileOf(call);
    // The signed types serve unsigned values too: as std::int8_t, 200 and -56 both leave the byte
    // C8.
    return call.AnswerInteger(WriteNumberAtPointer<Number>(file, call.Integer(1), mode));
}

// A Lingo integer is signed, so these numbers travel as floats.
HRESULT WriteUnsignedLong(LingoCall& call, WriteMode mode) {
    const File& file = FileOf(call);
    // For example, 3000000000 is above 2147483647, the largest 32-bit signed integer, so it has to
    // arrive as a float; its low 32 bits are B2D05E00.
    return call.AnswerInteger(WriteNumberAtPointer(file, LowBitsOf(call.Float(1)), mode));
}

}  // namespace

HRESULT kfGetFile(LingoCall& call) {
    const char* name = call.Text(0);
    const char* mode = call.Text(1);
    // Stays the answer when opening fails; the code recorded by AttemptAndRecord, which
    // kfFileResult gives, then tells why.
    std::int32_t number = NoFileNumber;
    AttemptAndRecord([&] { number = OpenFileByMode(name, mode); });
    const HRESULT answered = call.AnswerInteger(number);
    // No script could close a file whose number it never got.
    if (answered != S_OK)
        CloseFileByNumber(number);
    return answered;
}

HRESULT kfMovePointer(LingoCall& call) {
    const File& file = FileOf(call);
    const std::int32_t distance = call.Integer(1);
    return call.AnswerInteger(MovePointerFrom(file, distance, call.Text(2)));
}

HRESULT kfGetPointer(LingoCall& call) {
    return call.AnswerInteger(TellPointer(FileOf(call)));
}

HRESULT kfSeekTo(LingoCall& call) {
    return Seek(call, SeekBefore);
}

HRESULT kfSeekAfter(LingoCall& call) {
    return Seek(call, SeekAfter);
}

HRESULT kfClearFile(LingoCall& call) {
    FileOf(call).EndAt(0);
    return call.AnswerNothing();
}

HRESULT kfEndFile(LingoCall& call) {
    FileOf(call).EndAtPointer();
    return call.AnswerNothing();
}

HRESULT kfCloseFile(LingoCall& call) {
    CloseFileByNumber(call.Integer(0));
    return call.AnswerNothing();
}

HRESULT kfReadText(LingoCall& call) {
    const File& file = FileOf(call);
    // The Buffer is a temporary that lives until the end of this full expression, so its text is
    // still there while AnswerText runs.
    return call.AnswerText(ReadTextAtPointer(file, call.Integer(1)).Text());
}

HRESULT kfWriteText(LingoCall& call) {
    return WriteText(call, WriteAtPointer, WriteOverwrite);
}

HRESULT kfInsertText(LingoCall& call) {
    return WriteText(call, WriteAtPointer, WriteInsert);
}

HRESULT kfWriteUTF8Header(LingoCall& call) {
    // Goes through WriteResult, so the script gets a result code here, where kfWriteText answers
    // whether the write succeeded.
    return call.AnswerInteger(WriteResult(FileOf(call).Write(Utf8Mark)));
}

HRESULT kfReadUTF8Header(LingoCall& call) {
    return call.AnswerInteger(ReadUtf8HeaderAtPointer(FileOf(call)));
}

HRESULT kfReadLine(LingoCall& call) {
    return call.AnswerText(ReadLineAtPointer(FileOf(call)).Text());
}

HRESULT kfWriteLine(LingoCall& call) {
    return WriteText(call, WriteLineAtPointer, WriteOverwrite);
}

HRESULT kfInsertLine(LingoCall& call) {
    return WriteText(call, WriteLineAtPointer, WriteInsert);
}

HRESULT kfReadChunk(LingoCall& call) {
    const File& file = FileOf(call);
    return call.AnswerText(ReadChunkAtPointer(file, call.Text(1)).Text());
}

HRESULT kfReadBin(LingoCall& call) {
    const File& file = FileOf(call);
    const std::int32_t count = call.Integer(1);
    std::optional<LingoValue> list;
    // The list is put in place before the reading starts, so if the read fails part way, whatever
    // was added by then is still answered. If the list itself cannot be made, the optional stays
    // empty and AnswerList tries once more.
    AttemptAndRecord(
        [&] { ReadByteListAtPointer(file, count, list.emplace(MakeEmptyList()).Get()); });
    return AnswerList(call, list);
}

HRESULT kfWriteBin(LingoCall& call) {
    return WriteBytes(call, WriteOverwrite);
}

HRESULT kfInsertBin(LingoCall& call) {
    return WriteBytes(call, WriteInsert);
}

HRESULT kfReadByte(LingoCall& call) {
    return ReadInteger<std::int8_t>(call);
}

HRESULT kfReadUByte(LingoCall& call) {
    return ReadInteger<std::uint8_t>(call);
}

HRESULT kfReadShort(LingoCall& call) {
    return ReadInteger<std::int16_t>(call);
}

HRESULT kfReadUShort(LingoCall& call) {
    return ReadInteger<std::uint16_t>(call);
}

HRESULT kfReadLong(LingoCall& call) {
    return ReadInteger<std::int32_t>(call);
}

HRESULT kfReadULong(LingoCall& call) {
    // Answered as a float because the upper half of the range does not fit a signed integer:
    // 3000000000 would come out as -1294967296.
    return call.AnswerFloat(ReadNumberAtPointer<std::uint32_t>(FileOf(call)));
}

HRESULT kfWriteByte(LingoCall& call) {
    return WriteInteger<std::int8_t>(call, WriteOverwrite);
}

HRESULT kfInsertByte(LingoCall& call) {
    return WriteInteger<std::int8_t>(call, WriteInsert);
}

HRESULT kfWriteShort(LingoCall& call) {
    return WriteInteger<std::int16_t>(call, WriteOverwrite);
}

HRESULT kfInsertShort(LingoCall& call) {
    return WriteInteger<std::int16_t>(call, WriteInsert);
}

HRESULT kfWriteLong(LingoCall& call) {
    return WriteInteger<std::int32_t>(call, WriteOverwrite);
}

HRESULT kfInsertLong(LingoCall& call) {
    return WriteInteger<std::int32_t>(call, WriteInsert);
}

HRESULT kfWriteULong(LingoCall& call) {
    return WriteUnsignedLong(call, WriteOverwrite);
}

HRESULT kfInsertULong(LingoCall& call) {
    return WriteUnsignedLong(call, WriteInsert);
}
