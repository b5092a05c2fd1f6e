/*
 * Declares, as abstract interfaces, the calls by which an extension makes, reads and releases
 * Lingo values, lists, pictures, colors, dates, vectors and images. The host implements them, and
 * a call reaches it by its slot in the virtual table, so the order of declarations is binding.
 * Slots 0 to 2 belong to IMoaUnknown, and HOST_UNUSED_SLOTS stands in for positions that are not
 * called. HostValue is the common currency: one interface's output can be another's input, and
 * references are counted through AddRefValue and ReleaseValue.
 */
#pragma once

#include <cstdint>

#include "host/extension_interfaces.h"
#include "host/moa_unknown.h"
#include "host/records.h"
#include "host/values.h"

// The host's services for reading and making Lingo values. A value written to an out-parameter is
// the caller's to release, and so is an interface. Lists count from 1 and keep a reference of their
// own to each item.

// Slots 3 to 23 of IHostValues, which IHostUtilities repeats as 8 to 28.
template <class FirstSlots>
struct ValueOperations : FirstSlots {
    // Slot 3 when FirstSlots is IMoaUnknown, and slot 8 when it is HostUtilitiesFirstSlots; the
    // twenty declarations after it follow without a gap. Inserting, dropping or swapping one
    // shifts the others, and calls would then run a different host function without a word from
    // the compiler.
    virtual HRESULT __stdcall TextToSymbol(const char* text, HostSymbol* symbol) = 0;
    virtual HRESULT __stdcall SymbolToText(HostSymbol symbol, char* buffer, std::int32_t size) = 0;
    virtual HRESULT __stdcall KindOf(const HostValue* value, HostValueType* kind) = 0;
    // OwnedValue::Share calls this before it lets go of its old value, so sharing the value that
    // it already holds cannot drop the last reference in between.
    virtual HRESULT __stdcall AddRefValue(const HostValue* value) = 0;
    // May run Lingo code, which can come back into the extension. Empty your own copy first, as
    // OwnedValue::Clear does, so that such code does not meet a value that is being released.
    virtual HRESULT __stdcall ReleaseValue(const HostValue* value) = 0;
    virtual HRESULT __stdcall ReadInteger(const HostValue* value, std::int32_t* number) = 0;
    virtual HRESULT __stdcall ReadSymbol(const HostValue* value, HostSymbol* symbol) = 0;
    virtual HRESULT __stdcall ReadFloat(const HostValue* value, double* number) = 0;
    virtual HRESULT __stdcall TextLength(const HostValue* value, std::int32_t* bytes) = 0;
    virtual HRESULT __stdcall CopyText(const HostValue* value, char* buffer, std::int32_t size) = 0;
    // The text is valid until ReturnText on the same value.
    virtual HRESULT __stdcall BorrowText(const HostValue* value, const char** text) = 0;
    // Ends the loan that BorrowText began, so copy whatever is still needed from the text before
    // this call.
    virtual HRESULT __stdcall ReturnText(const HostValue* value) = 0;
    virtual HRESULT __stdcall ReadPoint(const HostValue* value, PointRecord* point) = 0;
    virtual HRESULT __stdcall ReadRect(const HostValue* value, RectRecord* rect) = 0;
    // Given OwnedValue::Receive() as `value`, a Make call cannot leak: the old value is released
    // before the new one is written, and the owner releases the new one later.
    virtual HRESULT __stdcall MakeInteger(std::int32_t number, HostValue* value) = 0;
    virtual HRESULT __stdcall MakeSymbol(HostSymbol symbol, HostValue* value) = 0;
    virtual HRESULT __stdcall MakeFloat(double number, HostValue* value) = 0;
    virtual HRESULT __stdcall MakeText(const char* text, HostValue* value) = 0;
    // Takes the handle over. No handle makes the void value.
    virtual HRESULT __stdcall MakeTextFromHandle(HostHandle handle, HostValue* value) = 0;
    virtual HRESULT __stdcall MakePoint(const PointRecord* point, HostValue* value) = 0;
    virtual HRESULT __stdcall MakeRect(const RectRecord* rect, HostValue* value) = 0;
};

struct IHostValues : ValueOperations<IMoaUnknown> {
    static constexpr GUID Iid = "151A5780-32BD-11D0-8151-00AA005F3C08"_guid;
};

// Fills slots 3 to 7, one method and four placeholders, so that the shared block starts at 8.
struct HostUtilitiesFirstSlots : IMoaUnknown {
    virtual HRESULT __stdcall WriteMessage(const char* text) = 0;
    HOST_UNUSED_SLOTS(4, 5, 6, 7)
};

struct IHostUtilities : ValueOperations<HostUtilitiesFirstSlots> {
    static constexpr GUID Iid = "AC96CF89-0045-5879-0000-0040105023FB"_guid;

    // The shared block ends at slot 28; these thirteen placeholders put GetHostWindows at 42.
    HOST_UNUSED_SLOTS(29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41)
    virtual HRESULT __stdcall GetHostWindows(HWND* first, HWND* application) = 0;
};

struct IHostLists : IMoaUnknown {
    static constexpr GUID Iid = "AC96CF98-0045-5C0B-0000-0040105023FB"_guid;

    virtual HRESULT __stdcall ListNew(HostValue* list) = 0;
    // The caller still has to release its own `item` afterwards, because the list adds a reference
    // and does not take over the caller's.
    virtual HRESULT __stdcall ListAppend(const HostValue* list, const HostValue* item) = 0;
    // Returns the number itself and not an HRESULT, so the result must not go through a check for
    // failure codes.
    virtual std::int32_t __stdcall ListCount(const HostValue* list) = 0;
    // A list of three is read with the indexes 1, 2 and 3; a loop from 0 to 2 would miss the last
    // item. Each item read this way needs its own release.
    virtual HRESULT __stdcall ListGetAt(const HostValue* list, std::int32_t index,
                                        HostValue* item) = 0;
    virtual HRESULT __stdcall ListSetAt(const HostValue* list, std::int32_t index,
                                        const HostValue* item) = 0;
    virtual HRESULT __stdcall PropListNew(HostValue* list) = 0;
    virtual HRESULT __stdcall PropListAdd(const HostValue* list, const HostValue* key,
                                          const HostValue* item) = 0;
    virtual HRESULT __stdcall PropGet(const HostValue* listOrObject, const HostValue* key,
                                      HostValue* item) = 0;
    virtual HRESULT __stdcall PropSet(const HostValue* listOrObject, const HostValue* key,
                                      const HostValue* item) = 0;
    virtual HRESULT __stdcall PropNameAt(const HostValue* list, std::int32_t index,
                                         HostValue* key) = 0;
};

struct IHostMedia : IMoaUnknown {
    static constexpr GUID Iid = "BA9FA4A5-363E-11D2-AA59-00A0C9091428"_guid;

    virtual HRESULT __stdcall MediaToHandle(const HostValue* media, HostHandle* handle) = 0;
    // Takes the handle over when it succeeds, and so does HandleToPicture.
    virtual HRESULT __stdcall HandleToMedia(HostHandle handle, HostValue* media) = 0;
    virtual HRESULT __stdcall PictureToHandle(const HostValue* picture, HostHandle* handle) = 0;
    // After a failure the handle is still the caller's to free. MakeTextFromHandle differs: it
    // takes its handle over without that condition.
    virtual HRESULT __stdcall HandleToPicture(HostHandle handle, HostValue* picture) = 0;
};

struct IHostColors : IMoaUnknown {
    static constexpr GUID Iid = "F36721D0-11E7-11D2-9D18-00104B2797F3"_guid;

    virtual HRESULT __stdcall ColorToRecord(const HostValue* color, ColorRecord* record) = 0;
    virtual HRESULT __stdcall RecordToColor(const ColorRecord* record, HostValue* color) = 0;
    // Holds slot 5, which leaves ColorToRGB at 6.
    HOST_UNUSED_SLOTS(5)
    virtual HRESULT __stdcall ColorToRGB(std::uint32_t firstRecordWord, ColorRecord* rgb) = 0;
};

// Seconds count from the start of 1970.
struct IHostDates : IMoaUnknown {
    static constexpr GUID Iid = "F67EACF0-11E7-11D2-9D18-00104B2797F3"_guid;

    // With 64 bits the count can pass 2147483647, the last second that a signed 32-bit number
    // reaches, in January 2038.
    virtual HRESULT __stdcall SecondsToDate(std::int64_t seconds, HostValue* date) = 0;
    virtual HRESULT __stdcall DateToSeconds(const HostValue* date, std::int64_t* seconds) = 0;
};

struct IHost3DValues : IMoaUnknown {
    static constexpr GUID Iid = "D9484A78-D855-11D3-A49F-009027765A07"_guid;

    virtual HRESULT __stdcall VectorToRecord(const HostValue* vector, VectorRecord* record) = 0;
    virtual HRESULT __stdcall RecordToVector(const VectorRecord* record, HostValue* vector) = 0;
    // Slots 3 and 4 are the vector calls; these three placeholders put the transform calls at 8
    // and 9.
    HOST_UNUSED_SLOTS(5, 6, 7)
    virtual HRESULT __stdcall TransformToRecord(const HostValue* transform,
                                                TransformRecord* record) = 0;
    virtual HRESULT __stdcall RecordToTransform(const TransformRecord* record,
                                                HostValue* transform) = 0;
};

struct IHostImages : IMoaUnknown {
    static constexpr GUID Iid = "F367FFFF-11E7-11D2-9D18-00104B2797F3"_guid;

    // Fourteen placeholders, so MakeImage is slot 17, OpenPixels 18 and ClosePixels 19.
    HOST_UNUSED_SLOTS(3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16)
    virtual HRESULT __stdcall MakeImage(std::int32_t width, std::int32_t height, std::int32_t depth,
                                        std::int32_t alphaDepth, ReservedWord,
                                        HostValue* image) = 0;
    virtual HRESULT __stdcall OpenPixels(const HostValue* image, PixelLock* lock) = 0;
    // Gets the image and not the lock, so the caller must keep the image value at hand for as long
    // as the pixels are open.
    virtual HRESULT __stdcall ClosePixels(const HostValue* image) = 0;
    // DescribeImage lands on slot 23.
    HOST_UNUSED_SLOTS(20, 21, 22)
    virtual HRESULT __stdcall DescribeImage(const HostValue* image, ImageInfo* info) = 0;
};

// Turns an extension's object into a Lingo value and back.
template <class Object>
struct ObjectValueOperations : IMoaUnknown {
    // Slots 3 and 4 whatever `Object` is; only the interface type that crosses differs between the
    // two services below.
    virtual HRESULT __stdcall ValueToXtraObject(const HostValue* value, Object** object) = 0;
    virtual HRESULT __stdcall XtraObjectToValue(Object* object, HostValue* value) = 0;
};

struct IHostObjectValues : ObjectValueOperations<IXtraValueObject> {
    static constexpr GUID Iid = "7A002B52-1BFE-11D2-912D-00A0C90587DB"_guid;
};

struct IHostObjectValues2 : ObjectValueOperations<IXtraValueObject2> {
    static constexpr GUID Iid = "D9484A60-D855-11D3-A49F-009027765A07"_guid;

    // Answers with a number, not an HRESULT. Comparing it with S_OK would match the answer 0.
    virtual std::int32_t __stdcall IsXtraObjectValue(const HostValue* value) = 0;
};
