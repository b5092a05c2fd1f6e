//  code page   | text                |
//  UTF-8       | EF BB BF | text     |          the mark is optional in a file that is read
//  UTF-16      | FF FE | units | 00 00 |        also read after FE FF (big-endian) or no mark
//  keyed       | text | 0 to 7 zeros |          all of it Blowfish ECB; never a mark
//
// In each of them, a text that is read ends at its first zero.

#include "file_io/formats/text_files.h"

#include <utility>

#include "file_io/files/settings.h"
#include "file_io/files/whole_files.h"
#include "file_io/formats/encodings.h"

namespace {

Buffer ReadDeciphered(const char* name, const char* key) {
    Buffer text = ReadWholeFile(name);
    if (IsKeyed(key))
        BlowfishEcbContext(key).EcbDecryptBuffer(text.Padded());
    return text;
}

void WriteMarkedOrEnciphered(const char* name, std::string_view mark, std::string_view text,
                             const char* key) {
    if (!IsKeyed(key))
        return OverwriteFile(name, {mark, text});
    Buffer copy = Buffer::CopyOf(text);
    BlowfishEcbContext(key).EcbEncryptBuffer(copy.Padded());
    OverwriteFile(name, {AsBytes(copy.Padded())});
}

// The UTF-16 functions take no notice of the chosen code page.
UINT LingoCodePage() {
    return settings.unicodeHost ? CP_UTF8 : CP_ACP;
}

// An odd last byte is swapped with the first of the zeros that follow a buffer.
void SwapUtf16Bytes(Buffer& units) {
    char* bytes = units.Data();
    for (std::size_t i = 0; i < units.Size(); i += sizeof(wchar_t))
        std::swap(bytes[i], bytes[i + 1]);
}

}  // namespace

Buffer ReadTextFile(const char* name, const char* key) {
    Buffer text = ReadDeciphered(name, key);
    if (!settings.unicodeHost || (!key && text.DropPrefix(Utf8Mark)))
        return text;
    return CodePageToUtf8(text.Text(), FileResultReadFailed);
}

void WriteTextFile(const char* name, const char* text, const char* key) {
    if (settings.unicodeHost)
        WriteMarkedOrEnciphered(name, "", Utf8ToCodePage(text, FileResultWriteFailed).Bytes(), key);
    else
        WriteMarkedOrEnciphered(name, "", text, key);
}

Buffer ReadUtf8TextFile(const char* name, const char* key) {
    Buffer text = ReadDeciphered(name, key);
    const bool utf8BomSeen = !IsKeyed(key) && text.DropPrefix(Utf8Mark);
    if (settings.unicodeHost || (!key && !utf8BomSeen))
        return text;
    return Utf8ToCodePage(text.Text(), FileResultReadFailed);
}

void WriteUtf8TextFile(const char* name, const char* text, const char* key) {
    if (settings.unicodeHost)
        WriteMarkedOrEnciphered(name, Utf8Mark, text, key);
    else
        WriteMarkedOrEnciphered(name, Utf8Mark, CodePageToUtf8(text, FileResultWriteFailed).Bytes(),
                                key);
}

Buffer ReadUtf16TextFile(const char* name) {
    Buffer units = ReadWholeFile(name);
    if (units.DropPrefix(Utf16BigEndianMark))
        SwapUtf16Bytes(units);
    else
        units.DropPrefix(Utf16LittleEndianMark);
    return FromUtf16(units, LingoCodePage(), FileResultReadFailed);
}

void WriteUtf16TextFile(const char* name, const char* text) {
    const Buffer units = ToUtf16(text, LingoCodePage(), FileResultWriteFailed);
    OverwriteFile(name, {Utf16LittleEndianMark, units.Bytes()});
}
