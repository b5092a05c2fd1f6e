// The Binary wrapper's members, and its content as a whole.

#include "automation_bridge/helpers/binary_wrapper.h"

#include <algorithm>

#include "automation_bridge/base/safe_array.h"
#include "automation_bridge/helpers/value_codec.h"
#include "automation_bridge/wrapper/help_text.h"

namespace {

constexpr std::string_view MembersHelp = R"help(-- Supported methods:
Clear() -- clears any content currently in the instance
Allocate( integer size ) -- allocates size bytes and fills it with zeros
Resize( integer size ) -- resizes the current buffer preserving the current contents, fills the extra bytes with zeros
GetAt( index ) -- returns the specified byte
SetAt( index, integer newValue ) -- sets the specified byte
ReadFromFile( string filePathName, optional integer startOffset, optional integer bytesToRead ) -- initializes itself with the contents of the specified file
-- returns the number of bytes red
-- positive zero based startOffset counts from the beginning of a file, negative startOffset counts from the end of a file
WriteToFile( string filePathName ) -- writes the wrapped binary data into the specified file by replacing the file contents with the contents of a wrapper
-- returns the number of bytes written
AppendToFile( string filePathName, optional integer startOffset, optional boolean bSetEndOfFile ) -- overwrites the data in the file with a contents of a wrapper
-- returns the number of bytes written
-- positive (or 0) startOffset counts from the beginning of a file, negative startOffset counts from the end of a file
-- by default appends to the end of file
-- by default does not set the end of file on the end of the data, relies on system's behavior
SearchReplace( string what, string replaceTo, boolean CaseSensitive = false) -- Makes search and replace operation on wrapped data
MakeUpper() -- Makes all upper case
MakeLower() -- Makes all lower case
Find( string what, integer startIndex = 1, boolean CaseSensitive = false) -- Searches for a substring
-- returns the index of first occurrence or 0
FindReverse( string what, integer startIndex = 0, boolean CaseSensitive = false) -- Searches from a substring starting from the end of data
-- returns the index of first occurrence or 0
MakeImageFromRGB( Integer width, Integer height, Integer bitsPerPixel ) -- Makes an image from the raw binary data
GetRGBFromImage( Image image ) -- Feels the object with RGB values from the passed image

-- Supported properties:
Count -- read only, returns integer value which indicates the number of bytes of wrapped binary data
SignedByte[index] -- read/write, returns integer (-128 - 127) value of the binary data at offset index (1 to Size)
UnsignedByte[index] -- read/write, returns integer (0 - 255) value of the binary data at offset index (1 to Size)
Byte[index] -- read/write, returns integer (0 - 255) value of the binary data at offset index (1 to Size)
Char[index] -- read/write, returns a string containing a char of the binary data at the specified offset (1 to Size)
WideChar[index] -- read/write, returns a number containing a wide char (two bytes) at the specified offset (1 to Size/2)
Char[start..end] -- read only, returns a string value of the requested binary data
HexString -- read/write, returns or sets the string value with hex representation of the binary data
String -- read/write, returns or sets the string value with the wrapped data (note: string may contain zero chars inside)
-- If ContentsType is set to #UnicodeString, then this property makes Unicode translation according to the current CodePage of the object
-- If ContentsType is set to #MBCSString, then this property makes proper translation (if needed) according to the current CodePage of the object
ContentsType -- read/write, can be #Binary, #UnicodeString and #MBCSString, affects on the typecasting the data into COM Automation Variant
-- #Binary makes an array of bytes
-- #UnicodeString makes a String assuming that wrapped data is a Unicode string
-- #MBCSString makes a String assuming that wrapped data is a MBCS string in the specified CodePage
CodePage -- read/write value which indicates the code page number used for Unicode to Lingo String translation

-- Supported properties:
Media -- read/write value which allows to get or set media data to or from binary wrapper
Picture -- read/write value which allows to get or set picture data to or from binary wrapper
Value -- read/write value which allows to get or set Lingo value data to or from binary wrapper
-- It can save Lingo list as binary object and then get it back to list

-- Creating a copy of binary data:
Byte[start..end] -- read only. Returns a new Binary wrapper that contains a copy of requested data

)help";

// In the order of ContentsType.
constexpr SymbolId ContentsTypeNames[] = {Sym_Binary, Sym_UnicodeString, Sym_MBCSString};

SymbolId NameOf(ContentsType type) {
    return ContentsTypeNames[static_cast<int>(type)];
}

}  // namespace

void CBinaryWrapper::Attach(void* payload) {
    const auto* source = static_cast<const BinaryPayload*>(payload);
    buffer.Assign(source && source->count > 0 ? std::string_view(source->bytes, source->count)
                                              : "");
}

CVariant CBinaryWrapper::GetVariant() {
    if (contentsType == ContentsType::UnicodeString)
        return CVariant(CBString::OfBytes(buffer.View()));
    if (contentsType == ContentsType::MBCSString)
        return CVariant(CBString(buffer.View(), settings.codePage));

    CVariant array = MakeVector<char>(VT_UI1, buffer.GetSize());
    if (!array.parray)
        RaiseError(E_OUTOFMEMORY);
    std::ranges::copy(buffer.View(), CSafeArrayLock<char>(array.parray).Elements().begin());
    return array;
}

CXString CBinaryWrapper::GetDisplayText() {
    return DisplayText(CComSession::GetSymbolName(NameOf(contentsType)) +
                       Format(", Size: %d byte(s)", buffer.GetSize()));
}

void CBinaryWrapper::GetPropertyNames(CGrowArray<HostSymbol>& names) const {
    CSmartWrapper::GetPropertyNames(names);
    AppendNames(names, {Sym_Count, Sym_HexString});
    if (contentsType != ContentsType::Binary)
        AppendNames(names, {Sym_String});
}

bool CBinaryWrapper::CallClassMethod(CRequest& request) {
    static constexpr Member<CBinaryWrapper> Methods[] = {
        {Sym_Interface, &CBinaryWrapper::Interface},
        {Sym_Clear, &CBinaryWrapper::Clear},
        {Sym_Resize, &CBinaryWrapper::Resize},
        {Sym_Allocate, &CBinaryWrapper::Allocate},
        {Sym_GetAt, &CBinaryWrapper::GetAt},
        {Sym_SetAt, &CBinaryWrapper::SetAt},
        {Sym_Count, &CBinaryWrapper::Count},
        {Sym_Size, &CBinaryWrapper::Count},
        {Sym_ReadFromFile, &CBinaryWrapper::ReadFromFile},
        {Sym_WriteToFile, &CBinaryWrapper::WriteToFile},
        {Sym_AppendToFile, &CBinaryWrapper::AppendToFile},
        {Sym_SearchReplace, &CBinaryWrapper::SearchReplace},
        {Sym_MakeUpper, &CBinaryWrapper::ChangeCase},
        {Sym_MakeLower, &CBinaryWrapper::ChangeCase},
        {Sym_Find, &CBinaryWrapper::FindEitherWay},
        {Sym_FindReverse, &CBinaryWrapper::FindEitherWay},
        {Sym_MakeImageFromRGB, &CBinaryWrapper::MakeImageFromRGB},
        {Sym_GetRGBFromImage, &CBinaryWrapper::GetRGBFromImage},
    };
    return Run(Methods, request);
}

bool CBinaryWrapper::GetClassProperty(CRequest& request) {
    static constexpr Member<CBinaryWrapper> Properties[] = {
        {Sym_Count, &CBinaryWrapper::Count},
        {Sym_Size, &CBinaryWrapper::Count},
        {Sym_Value, &CBinaryWrapper::GetValue},
        {Sym_String, &CBinaryWrapper::GetString},
        {Sym_HexString, &CBinaryWrapper::GetHexString},
        {Sym_ContentsType, &CBinaryWrapper::GetContentsType},
        {Sym_Media, &CBinaryWrapper::GetMediaOrPicture},
        {Sym_Picture, &CBinaryWrapper::GetMediaOrPicture},
    };
    return request.args.Count() == 0 ? Run(Properties, request) : GetElements(request);
}

bool CBinaryWrapper::SetClassProperty(CRequest& request) {
    static constexpr Member<CBinaryWrapper> Properties[] = {
        {Sym_Value, &CBinaryWrapper::SetValue},
        {Sym_String, &CBinaryWrapper::SetString},
        {Sym_HexString, &CBinaryWrapper::SetHexString},
        {Sym_ContentsType, &CBinaryWrapper::SetContentsType},
        {Sym_Media, &CBinaryWrapper::SetMedia},
        {Sym_Picture, &CBinaryWrapper::SetPicture},
    };
    return request.args.Count() == 0 ? Run(Properties, request) : SetElement(request);
}

void CBinaryWrapper::Interface(CRequest& request) {
    AnswerHelp(request, HelpHeader("Binary"), MembersHelp);
}

void CBinaryWrapper::GetValue(CRequest& request) {
    ReadValueBlock(*this, buffer.View(), request.result);
}

void CBinaryWrapper::SetValue(CRequest& request) {
    buffer = WriteValueBlock(*this, request.value);
}

void CBinaryWrapper::GetContentsType(CRequest& request) {
    request.result.SetSymbol(session->GetSymbol(NameOf(contentsType)));
}

void CBinaryWrapper::SetContentsType(CRequest& request) {
    const CValueRef& value = request.value;
    if (value.Is(HostValueInteger)) {
        contentsType = ContentsType(value.ExpectIntegerIn(0, std::size(ContentsTypeNames) - 1));
        return;
    }
    if (const auto* found = std::ranges::find(ContentsTypeNames, ExpectName(value));
        found != std::end(ContentsTypeNames))
        contentsType = ContentsType(found - ContentsTypeNames);
}
