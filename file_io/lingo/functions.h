#pragma once

#include "host/lingo_call.h"

// The Lingo functions. Each reads its arguments in order, calls one core and makes the result.
// A failure of a file never fails the statement; an argument that the host cannot convert does.

using LingoFunction = HRESULT(LingoCall&);

// The result code and the settings.
LingoFunction kfFileResult, kfSetCodePage, kfReturnStyle, kfByteOrder;

// Whole files, by name.
LingoFunction kfReadFile, kfReadFileUTF8, kfReadFileUTF16;
LingoFunction kfWriteFile, kfWriteFileUTF8, kfWriteFileUTF16, kfAppendFile, kfInsertFile;
LingoFunction kfReadBinFile, kfWriteBinFile, kfAppendBinFile, kfInsertBinFile;
LingoFunction kfReadList, kfWriteList;
LingoFunction kfEncryptBF, kfDecryptBF, kfReadFileBF, kfWriteFileBF, kfIsEncryptedBF;

// Open files, by number.
LingoFunction kfGetFile, kfMovePointer, kfGetPointer, kfSeekTo, kfSeekAfter;
LingoFunction kfClearFile, kfEndFile, kfCloseFile;
LingoFunction kfReadText, kfWriteText, kfInsertText, kfWriteUTF8Header, kfReadUTF8Header;
LingoFunction kfReadLine, kfWriteLine, kfInsertLine, kfReadChunk;
LingoFunction kfReadBin, kfWriteBin, kfInsertBin;
LingoFunction kfReadByte, kfReadUByte, kfReadShort, kfReadUShort, kfReadLong, kfReadULong;
// Signed and unsigned numbers are the same bytes, so the first four serve both.
LingoFunction kfWriteByte, kfInsertByte, kfWriteShort, kfInsertShort;
LingoFunction kfWriteLong, kfInsertLong, kfWriteULong, kfInsertULong;
