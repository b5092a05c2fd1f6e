/*
 * Times calls through Tamberlo against a bare COM call, watches memory over long runs of calls,
 * and checks that lists and enumerators cost time in proportion to their size. A
 * Scripting.Dictionary serves as the COM object in all of them. Each part makes its own
 * dictionaries and hands its work to the Bench as lambdas.
 */
#include <windows.h>

#include <ole2.h>

#include "bench/tamberlo.h"

using namespace standin;

namespace {

constexpr int TimedCalls = 5'000;
// GrowsLinearly also runs ten times this, so the larger side has 50,000 items.
constexpr std::size_t FewerItems = 5'000;
constexpr int ManyCalls = 1'000'000;
constexpr int ManyWrappers = 100'000;

Value NewDictionary(Bench& bench) {
    return bench.xtra("Tamberlo").call("CreateObject", "Scripting.Dictionary");
}

// `Exists` of an empty Dictionary as a C++ program calls it at best, with the DISPID at hand.
class BareDictionary {
public:
    // Looks the name up once, so that Exists costs a single Invoke. GetIDsOfNames takes a pointer
    // to writable characters, hence the array instead of a literal.
    BareDictionary() {
        CLSID classId;
        wchar_t spelling[] = L"Exists";
        wchar_t* name = spelling;
        ThrowIfScriptFailed(CLSIDFromProgID(L"Scripting.Dictionary", &classId));
        ThrowIfScriptFailed(
            CoCreateInstance(classId, nullptr, CLSCTX_ALL, RECEIVE_INTERFACE(dictionary)));
        ThrowIfScriptFailed(
            dictionary->GetIDsOfNames(IID_NULL, &name, 1, LOCALE_SYSTEM_DEFAULT, &exists));
    }

    void Exists(int number) const {
        VARIANT key{};
        key.vt = VT_I4;
        key.lVal = number;
        DISPPARAMS parameters{&key, nullptr, 1, 0};
        // The answer is a Boolean, which owns nothing, so the result needs no clearing.
        VARIANT result{};
        ThrowIfScriptFailed(dictionary->Invoke(exists, IID_NULL, LOCALE_SYSTEM_DEFAULT,
                                               DISPATCH_METHOD | DISPATCH_PROPERTYGET, &parameters,
                                               &result, nullptr, nullptr));
    }

private:
    InterfacePtr<IDispatch> dictionary;
    DISPID exists = DISPID_UNKNOWN;
};

void BenchCalls(Bench& bench) {
    const Value dictionary = NewDictionary(bench);
    const BareDictionary bare;
    const Name exists = "Exists";
    bench.TimeAtMost(
        2, "Dictionary.Exists(i)",
        [&] {
            // The dictionary is empty, so no key is found on either side. A failure is a void
            // result, not a key that is absent.
            for (int i = 0; i < TimedCalls; ++i)
                Expect(!dictionary.call(exists, i).isVoid());
        },
        "a bare IDispatch::Invoke",
        [&] {
            for (int i = 0; i < TimedCalls; ++i)
                bare.Exists(i);
        });
}

void BenchGrowth(Bench& bench) {
    const Name exists = "Exists", item = "Item", add = "Add", getAt = "GetAt";
    bench.GrowsLinearly("a list to COM", FewerItems, [&](std::size_t size) {
        // Captures by value, since the work runs after the function that prepares it has returned.
        return [=, dictionary = NewDictionary(bench), list = MixedList(size)] {
            // The work runs several times, and Add refuses a key that is already there.
            dictionary.call("RemoveAll");
            dictionary.call(add, 0, list);
            Expect(dictionary.call(exists, 0) == 1);
        };
    });
    bench.GrowsLinearly("a list from COM", FewerItems, [&](std::size_t size) {
        const Value dictionary = NewDictionary(bench);
        // The list goes in once, outside the timed work, so that only the way back is measured.
        dictionary.call(add, 0, MixedList(size));
        return [=] { Expect(dictionary.call(item, 0).count() == static_cast<int>(size)); };
    });
    bench.GrowsLinearly("an enumerator read in order", FewerItems, [&](int size) {
        const Value dictionary = NewDictionary(bench);
        for (int key = 1; key <= size; ++key)
            dictionary.call(add, std::to_string(key), 0);
        // If each GetAt walked from the start, ten times the keys would take about a hundred times
        // as long, far over the limit of twelve. Each run after the first also goes back from the
        // last position to 1.
        return [=, keys = dictionary.call("_NewEnum")] {
            for (int position = 1; position <= size; ++position)
                Expect(!keys.call(getAt, position).isVoid());
        };
    });
}

void BenchMemory(Bench& bench) {
    const Value dictionary = NewDictionary(bench);
    const Name item = "Item";
    const Value textKey = "text", objectKey = "object";
    dictionary.call("Add", textKey, "a string both ways");
    dictionary.call("Add", objectKey, NewDictionary(bench));
    bench.MemoryStaysFlat("a million calls", [&] {
        for (int i = 0; i < ManyCalls; ++i)
            Expect(dictionary.call(item, textKey).kind() == HostValueString);
    });
    bench.MemoryStaysFlat("100,000 wrappers made and released", [&] {
        // Each result is a temporary, released before the next call, so wrappers that stayed
        // behind would show as growth.
        for (int i = 0; i < ManyWrappers; ++i)
            Expect(dictionary.call(item, objectKey).kind() == HostValueObject);
    });
}

}  // namespace

void BenchAutomation(Bench& bench) {
    BenchCalls(bench);
    // Memory that the long lists have used and freed would hide a leak.
    BenchMemory(bench);
    BenchGrowth(bench);
}
