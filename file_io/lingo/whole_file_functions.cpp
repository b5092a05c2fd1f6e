/*
 * Serves the Lingo functions that take a file by name and handle it in one call. AnswerRead and
 * AnswerWrite run the text cores and record the code for kfFileResult; a read answers the data, so
 * its code has to be asked for, while a write answers the code itself. The byte-list and list
 * functions and Transform bring their own handling of results.
 */
#include "file_io/files/settings.h"
#include "file_io/files/whole_files.h"
#include "file_io/formats/byte_lists.h"
#include "file_io/formats/encrypted_files.h"
#include "file_io/formats/list_files.h"
#include "file_io/formats/text_files.h"
#include "file_io/lingo/answers.h"
#include "file_io/lingo/functions.h"

namespace {

// After more wrong keys than this, no list is read for the rest of the process.
constexpr std::int32_t WrongKeyLimit = 50;

// Each of these two runs a core and records its code.

template <class... Args>
HRESULT AnswerRead(LingoCall& call, auto read, Args... args) {
    // A core that throws never reaches the assignment, so a failed read answers this Buffer as it
    // was made, with nothing from the file in it.
    Buffer text;
    AttemptAndRecord([&] { text = read(args...); });
    return call.AnswerText(text.Text());
}

template <class... Args>
HRESULT AnswerWrite(LingoCall& call, auto write, Args... args) {
    return call.AnswerInteger(AttemptAndRecord([&] { write(args...); }));
}

// A parameter of function type becomes a pointer, so a core with the signature of ReadTextFile
// fits here, as ReadUtf8TextFile does.
HRESULT ReadWithOptionalKey(LingoCall& call, decltype(ReadTextFile) read) {
    const char* name = call.Text(0);
    return AnswerRead(call, read, name, call.OptionalText(1));
}

HRESULT WriteWithOptionalKey(LingoCall& call, decltype(WriteTextFile) write) {
    const char* name = call.Text(0);
    const char* text = call.Text(1);
    return AnswerWrite(call, write, name, text, call.OptionalText(2));
}

HRESULT AddText(LingoCall& call, WriteMode mode) {
    const char* name = call.Text(0);
    return AnswerWrite(call, WriteWholeFile, name, call.Text(1), mode);
}

HRESULT WriteBytes(LingoCall& call, WriteMode mode) {
    const char* name = call.Text(0);
    return call.AnswerInteger(WriteByteListFile(name, call.Value(1), mode));
}

HRESULT Transform(LingoCall& call, Direction direction) {
    const char* name = call.Text(0);
    const char* key = call.Text(1);
    const char* target = call.OptionalText(2);
    // IsKeyed is tested first, so a key that it rejects answers 0 and TransformFileBF never runs.
    // Otherwise the answer is whether the transformation succeeded, not a result code.
    return call.AnswerInteger(IsKeyed(key) &&
                              Succeeds([&] { TransformFileBF(name, key, target, direction); }));
}

}  // namespace

HRESULT kfReadFile(LingoCall& call) {
    return ReadWithOptionalKey(call, ReadTextFile);
}

HRESULT kfReadFileUTF8(LingoCall& call) {
    return ReadWithOptionalKey(call, ReadUtf8TextFile);
}

HRESULT kfReadFileUTF16(LingoCall& call) {
    return AnswerRead(call, ReadUtf16TextFile, call.Text(0));
}

HRESULT kfWriteFile(LingoCall& call) {
    return WriteWithOptionalKey(call, WriteTextFile);
}

HRESULT kfWriteFileUTF8(LingoCall& call) {
    return WriteWithOptionalKey(call, WriteUtf8TextFile);
}

HRESULT kfWriteFileUTF16(LingoCall& call) {
    const char* name = call.Text(0);
    return AnswerWrite(call, WriteUtf16TextFile, name, call.Text(1));
}

HRESULT kfAppendFile(LingoCall& call) {
    return AddText(call, WriteAppend);
}

HRESULT kfInsertFile(LingoCall& call) {
    return AddText(call, WriteInsert);
}

HRESULT kfReadBinFile(LingoCall& call) {
    const char* name = call.Text(0);
    std::optional<LingoValue> list;
    // The list is complete before it is stored, so a failure leaves the optional empty and the
    // script gets an empty list, not part of one.
    AttemptAndRecord([&] { list.emplace(ReadByteListFile(name)); });
    return AnswerList(call, list);
}

HRESULT kfWriteBinFile(LingoCall& call) {
    return WriteBytes(call, WriteOverwrite);
}

HRESULT kfAppendBinFile(LingoCall& call) {
    return WriteBytes(call, WriteAppend);
}

HRESULT kfInsertBinFile(LingoCall& call) {
    return WriteBytes(call, WriteInsert);
}

HRESULT kfReadList(LingoCall& call) {
    const char* name = call.Text(0);
    std::optional<LingoValue> list;
    // With a count of 50 a list can still be read. The 51st wrong key raises it to 51, and from
    // then on the answer is an empty list, even for the right key, and no new code is recorded.
    if (settings.wrongKeyCount <= WrongKeyLimit) {
        const char* key = call.OptionalText(1);
        if (AttemptAndRecord([&] { list.emplace(ReadListFile(name, key)); }) == FileResultWrongKey)
            ++settings.wrongKeyCount;
    }
    return AnswerList(call, list);
}

HRESULT kfWriteList(LingoCall& call) {
    const char* name = call.Text(0);
    const HostValue& list = call.Value(1);
    const char* key = call.OptionalText(2);
    // Succeeds reduces a failure to false, so the code from WriteResult says that the write
    // failed, but not why.
    return call.AnswerInteger(WriteResult(Succeeds([&] { WriteListFile(name, list, key); })));
}

HRESULT kfEncryptBF(LingoCall& call) {
    return Transform(call, Encrypting);
}

HRESULT kfDecryptBF(LingoCall& call) {
    return Transform(call, Decrypting);
}

HRESULT kfReadFileBF(LingoCall& call) {
    const char* name = call.Text(0);
    const char* key = call.Text(1);
    // For a key that IsKeyed rejects, AnswerRead is not reached: the answer is empty text and no
    // code is recorded here.
    return IsKeyed(key) ? AnswerRead(call, ReadTextFileBF, name, key) : call.AnswerText("");
}

HRESULT kfWriteFileBF(LingoCall& call) {
    const char* name = call.Text(0);
    const char* text = call.Text(1);
    const char* key = call.Text(2);
    return IsKeyed(key) ? AnswerWrite(call, WriteTextFileBF, name, text, key)
                        : call.AnswerInteger(FileResultWrongKey);
}

HRESULT kfIsEncryptedBF(LingoCall& call) {
    return call.AnswerInteger(HasEncryptedTrailer(call.Text(0)));
}
