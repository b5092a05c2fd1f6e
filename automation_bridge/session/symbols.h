/*
 * Expands one list of names twice, into an enum of positions and a table of texts, so that a
 * SymbolId is the index of its own name. The session interns the table in the same order into an
 * array of the same size. A new name therefore goes into the list alone.
 */
#pragma once

#include <cstdint>

// The Lingo names that the bridge itself compares and makes. A session interns each one once.
// clang-format off
#define BRIDGE_VOCABULARY(X) \
    X(Null) X(True) X(False) X(Nothing) X(Failed) X(Succeeded) X(LastError) X(DebugMode) X(Ref) \
    X(Put) X(voidP) X(integerP) X(stringP) X(objectP) X(InterfaceName) X(Value) X(Return) \
    X(EventsHandler) X(IncomingEvent) X(CodePage) X(LastErrorCode) X(Size) X(Count) X(ilk) \
    X(List) X(GetAt) X(SetAt) X(Object) X(String) X(Instance) X(dbxPropList) X(Date) \
    X(SafeArray) X(Binary) X(JSMode) X(UnicodeAsBinaryMode) X(FormatDate) X(FormatTime) \
    X(MonthName) X(WeekdayName) X(Year) X(Month) X(Weekday) X(Day) X(Hour) X(Minute) X(Second) \
    X(Millisecond) X(Local) X(Universal) X(DataAsPointer) X(DataAsVariant) X(ServerBusy) \
    X(MessagePending) X(Tamberlo_DebugEvent) X(Browse) X(GetEnum) X(Interface) X(HexString) \
    X(ReadFromFile) X(WriteToFile) X(AppendToFile) X(Allocate) X(Resize) X(Clear) X(Byte) \
    X(SignedByte) X(UnsignedByte) X(Char) X(WideChar) X(Media) X(Picture) X(Composite) \
    X(MoaHandle) X(ContentsType) X(UnicodeString) X(MBCSString) X(RegistryKey) X(Open) \
    X(OpenSubKey) X(ValueNames) X(SubKeyNames) X(Name) X(ValueType) X(CreateSubKey) \
    X(DeleteSubKey) X(DeleteValue) X(KEY_READ) X(KEY_WRITE) X(KEY_ALL_ACCESS) X(REG_SZ) \
    X(REG_EXPAND_SZ) X(REG_BINARY) X(REG_DWORD) X(System) X(ProcessId) X(GetRunningObjectTable) \
    X(StageHWND) X(AppHWND) X(DisplayName) X(KeyboardLayout) X(KeyboardLayoutList) \
    X(ActivateKeyboardLayout) X(LoadKeyboardLayout) X(UnloadKeyboardLayout) X(DefaultLocaleInfo) \
    X(SearchReplace) X(Find) X(FindReverse) X(MakeUpper) X(MakeLower) X(TypeLib) X(GUID) X(Ptr) \
    X(New) X(Load) X(Image) X(MakeImageFromRGB) X(GetRGBFromImage) X(InitFromHBitmap) X(Depth) \
    X(AlphaDepth) X(Width) X(Height) X(StdOlePicture)
// clang-format on

// A position in SymbolNameTable. The prefix keeps the names clear of Windows' macros.
enum SymbolId : std::uint8_t {
// Enumerators count up from zero in list order, so Sym_Null is 0 and Sym_True is 1.
#define BRIDGE_SYMBOL_ID(name) Sym_##name,
    // ForeignSymbol follows the last name, so its value is the number of names and it must not be
    // used as an index. The underlying type holds at most 255, which is also the most names that
    // the list can have.
    BRIDGE_VOCABULARY(BRIDGE_SYMBOL_ID)
#undef BRIDGE_SYMBOL_ID
    // A name that is not in the vocabulary.
    ForeignSymbol
};

// An operand of # is not expanded, so a name that Windows also defines as a macro, such as
// KEY_READ, still gives its own spelling.
constexpr const char* SymbolNameTable[] = {
#define BRIDGE_SYMBOL_NAME(name) #name,
    BRIDGE_VOCABULARY(BRIDGE_SYMBOL_NAME)
#undef BRIDGE_SYMBOL_NAME
};
