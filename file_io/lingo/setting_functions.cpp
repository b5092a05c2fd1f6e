/*
 * Gives scripts the recorded result code and lets them choose the code page, return style and byte
 * order, all kept in the shared settings.
 */
#include "file_io/files/settings.h"
#include "file_io/lingo/functions.h"

HRESULT kfFileResult(LingoCall& call) {
    return call.AnswerInteger(settings.fileResult);
}

HRESULT kfSetCodePage(LingoCall& call) {
    settings.fileCodePage = call.Integer(0);
    return call.AnswerNothing();
}

HRESULT kfReturnStyle(LingoCall& call) {
    SetReturnStyle(call.Text(0));
    return call.AnswerNothing();
}

HRESULT kfByteOrder(LingoCall& call) {
    SetByteOrder(call.Text(0));
    return call.AnswerNothing();
}
