// The libraries and the stand-in share the interface declarations, so a method in the wrong slot
// would work here and fail only in the real host. This table is the independent record.

#include <bit>

#include "tests/support/test_movie.h"

namespace {

// This compiler's pointer to a virtual method is the method's byte offset in the table, plus one.
template <class Method>
int SlotOf(Method method) {
    // A pointer to member is two words here, and the first holds the offset plus one. For
    // IMoaUnknown::Release, with 4-byte table entries, the offset is 8 and the word is 9, so (9 -
    // 1) / 4 gives slot 2. The cast compiles only where such a pointer is as large as two ints,
    // which ties it to 32-bit builds. A method that isn't virtual would hold its address in that
    // word and give a meaningless slot.
    return (std::bit_cast<std::array<int, 2>>(method)[0] - 1) / sizeof(void*);
}

// The method's name is kept as text so that a failed row can say which method has moved.
struct Row {
    const char* method;
    int compiled;
    int expected;
};

// Takes the qualified name, since it is used both as text and behind the address operator. An
// overloaded method can't be given here, because its address alone doesn't tell SlotOf which one
// is meant.
#define SLOT(method, expected)             \
    Row {                                  \
#method, SlotOf(&method), expected \
    }

// A method of IHostValues, which IHostUtilities repeats five slots on.
#define VALUE_SLOT(method, expected) \
    SLOT(IHostValues::method, expected), SLOT(IHostUtilities::method, expected + 5)

// For methods that have the same slot in both value object interfaces; it yields two rows. Methods
// whose slots differ need rows of their own, as ReservedOp1 does, with slot 3 in one interface and
// 4 in the other.
#define VALUE_OBJECT_SLOT(method, expected) \
    SLOT(IXtraValueObject::method, expected), SLOT(IXtraValueObject2::method, expected)

}  // namespace

TEST_CASE("every interface method sits in the slot that the host expects") {
    // The methods of IMoaUnknown fill slots 0 to 2, so the other interfaces' own methods start at
    // 3. VALUE_SLOT gives two rows for each line: TextToSymbol is expected at 3 in IHostValues and
    // at 3 + 5 = 8 in IHostUtilities. A gap in the numbers, such as 7 between HandleSize and
    // HandleLock, is a slot that no row checks. An expected number must not be taken from what
    // SlotOf reports, because the row would then compare the declaration with itself.
    const Row rows[] = {
        SLOT(IMoaUnknown::QueryInterface, 0),
        SLOT(IMoaUnknown::AddRef, 1),
        SLOT(IMoaUnknown::Release, 2),
        VALUE_SLOT(TextToSymbol, 3),
        VALUE_SLOT(SymbolToText, 4),
        VALUE_SLOT(KindOf, 5),
        VALUE_SLOT(AddRefValue, 6),
        VALUE_SLOT(ReleaseValue, 7),
        VALUE_SLOT(ReadInteger, 8),
        VALUE_SLOT(ReadSymbol, 9),
        VALUE_SLOT(ReadFloat, 10),
        VALUE_SLOT(TextLength, 11),
        VALUE_SLOT(CopyText, 12),
        VALUE_SLOT(BorrowText, 13),
        VALUE_SLOT(ReturnText, 14),
        VALUE_SLOT(ReadPoint, 15),
        VALUE_SLOT(ReadRect, 16),
        VALUE_SLOT(MakeInteger, 17),
        VALUE_SLOT(MakeSymbol, 18),
        VALUE_SLOT(MakeFloat, 19),
        VALUE_SLOT(MakeText, 20),
        VALUE_SLOT(MakeTextFromHandle, 21),
        VALUE_SLOT(MakePoint, 22),
        VALUE_SLOT(MakeRect, 23),
        SLOT(IHostUtilities::WriteMessage, 3),
        SLOT(IHostUtilities::GetHostWindows, 42),
        SLOT(IHostLists::ListNew, 3),
        SLOT(IHostLists::ListAppend, 4),
        SLOT(IHostLists::ListCount, 5),
        SLOT(IHostLists::ListGetAt, 6),
        SLOT(IHostLists::ListSetAt, 7),
        SLOT(IHostLists::PropListNew, 8),
        SLOT(IHostLists::PropListAdd, 9),
        SLOT(IHostLists::PropGet, 10),
        SLOT(IHostLists::PropSet, 11),
        SLOT(IHostLists::PropNameAt, 12),
        SLOT(IHostAllocator::AllocBlock, 3),
        SLOT(IHostAllocator::FreeBlock, 4),
        SLOT(IHostHandles::HandleNew, 3),
        SLOT(IHostHandles::HandleNewAlt, 4),
        SLOT(IHostHandles::HandleDispose, 5),
        SLOT(IHostHandles::HandleSize, 6),
        SLOT(IHostHandles::HandleLock, 8),
        SLOT(IHostHandles::HandleUnlock, 9),
        SLOT(IHostAppInfo::QueryInfoText, 3),
        SLOT(IHostCallback::CreateHostObject, 3),
        SLOT(IHostRegistryCache::AddClassEntry, 7),
        SLOT(IHostRegistryDict::PutEntry, 6),
        SLOT(IHostDates::SecondsToDate, 3),
        SLOT(IHostDates::DateToSeconds, 4),
        SLOT(IHostRuntime::InvokeHandler, 5),
        SLOT(IHostRuntime::CurrentMovie, 6),
        SLOT(IHostRuntime::ExpandPath, 7),
        SLOT(IHostMemberUtils::ValueToMemberRef, 3),
        SLOT(IHostMemberUtils::InitMediaRequest, 5),
        SLOT(IHostObjectValues::ValueToXtraObject, 3),
        SLOT(IHostObjectValues::XtraObjectToValue, 4),
        SLOT(IHostObjectValues2::ValueToXtraObject, 3),
        SLOT(IHostObjectValues2::XtraObjectToValue, 4),
        SLOT(IHostObjectValues2::IsXtraObjectValue, 5),
        SLOT(IHostWindows::GetHostWindows, 4),
        SLOT(IHostMedia::MediaToHandle, 3),
        SLOT(IHostMedia::HandleToMedia, 4),
        SLOT(IHostMedia::PictureToHandle, 5),
        SLOT(IHostMedia::HandleToPicture, 6),
        SLOT(IHostMovie::MemberFromRef, 17),
        SLOT(IHostMovie::StageObject, 19),
        SLOT(IHostMember::ReadMedia, 5),
        SLOT(IHostStage::FillWindowInfo, 5),
        SLOT(IHostColors::ColorToRecord, 3),
        SLOT(IHostColors::RecordToColor, 4),
        SLOT(IHostColors::ColorToRGB, 6),
        SLOT(IHostImages::MakeImage, 17),
        SLOT(IHostImages::OpenPixels, 18),
        SLOT(IHostImages::ClosePixels, 19),
        SLOT(IHostImages::DescribeImage, 23),
        SLOT(IHost3DValues::VectorToRecord, 3),
        SLOT(IHost3DValues::RecordToVector, 4),
        SLOT(IHost3DValues::TransformToRecord, 8),
        SLOT(IHost3DValues::RecordToTransform, 9),
        SLOT(IHostFileSpec::SetPathText, 3),
        SLOT(IHostFileSpec::CheckIsFolder, 15),
        SLOT(IHostFileSpec::CheckExists, 16),
        SLOT(IMoaRegister::Register, 3),
        SLOT(IMoaMmXScript::Call, 3),
        SLOT(IXtraAttach::AttachHost, 3),
        SLOT(IXtraValueObject::ReservedOp1, 3),
        SLOT(IXtraValueObject::ReservedOp2, 4),
        SLOT(IXtraValueObject::ReservedOp3, 5),
        SLOT(IXtraValueObject2::RefusedOp, 3),
        SLOT(IXtraValueObject2::ReservedOp1, 4),
        SLOT(IXtraValueObject2::ReservedOp4, 5),
        VALUE_OBJECT_SLOT(GetItem, 6),
        VALUE_OBJECT_SLOT(GetProp, 7),
        VALUE_OBJECT_SLOT(SetProp, 8),
        VALUE_OBJECT_SLOT(GetPropForward, 9),
        VALUE_OBJECT_SLOT(ReservedOp5, 10),
        VALUE_OBJECT_SLOT(ReservedOp6, 11),
        VALUE_OBJECT_SLOT(ReservedOp7, 12),
        VALUE_OBJECT_SLOT(ReservedOp8, 13),
        VALUE_OBJECT_SLOT(Call, 14),
        SLOT(IXtraValueObject2::ReservedOp9, 15),
        SLOT(IXtraValueObject2::GetStringValue, 16),
        SLOT(IXtraValueObject2::GetIlk, 17),
        SLOT(IXtraValueObject2::ReservedOp10, 18),
        SLOT(IXtraValueObject2::ReservedOp11, 19),
        SLOT(IXtraValueObject2::ReservedOp12, 20),
    };
    // CHECK goes on after a failure, where REQUIRE would stop. A method added or removed in the
    // middle of an interface shifts those declared after it, and the run then names each listed
    // method that moved.
    for (const Row& row : rows)
        CHECK_MESSAGE(row.compiled == row.expected, std::string(row.method));
}

TEST_CASE("an ID has the bytes that its text gives") {
    // Written field by field and not with the _guid literal, so that a mistake in reading the text
    // can't be on both sides. The first three fields are numbers, which x86 stores low byte first,
    // while the last eight are single bytes in the order of the text; a reader that treats both
    // parts alike fails here.
    const GUID expected{0x151A5780, 0x32BD, 0x11D0, {0x81, 0x51, 0, 0xAA, 0, 0x5F, 0x3C, 0x08}};
    CHECK(IHostValues::Iid == expected);
}
