// Every other test relies on the stand-in to notice a leak. Here it is shown one of each.

#include "host/windows_handle.h"
#include "tests/support/test_movie.h"

TEST_CASE("the ledger names what a library gets wrong") {
    Host host;
    auto& values = host.ServiceFor<IHostValues>();
    auto& allocator = host.ServiceFor<IHostAllocator>();
    auto& handles = host.ServiceFor<IHostHandles>();
    // These two outlive the loop and are lent to the calls through Raw, so they add no fault of
    // their own to a misdeed's count.
    const Value text = "text";
    const Value image = Image(1, 1, 32);
    HostValue made;
    const char* borrowed;
    PixelLock lock;

    // Each entry pairs a part of the expected complaint with an action that breaks exactly one
    // rule, as the loop insists on a single fault.
    const std::pair<std::string, std::function<void()>> misdeeds[] = {
        {"never released", [&] { values.MakeText("leak", &made); }},
        {"did not own it", [&] { values.ReleaseValue(&text.Raw()); }},
        {"after its release",
         [&] {
             // The first release is the proper one; the second is the misdeed.
             values.MakeFloat(1, &made);
             values.ReleaseValue(&made);
             values.ReleaseValue(&made);
         }},
        {"borrowed texts: 1", [&] { values.BorrowText(&text.Raw(), &borrowed); }},
        {"not borrowed", [&] { values.ReturnText(&Value("other").Raw()); }},
        {"blocks: 1", [&] { allocator.AllocBlock(1); }},
        {"not one of the blocks", [&] { allocator.FreeBlock(&made); }},
        {"a write beyond",
         [&] {
             // Bytes 0 to 3 belong to the block, so block[4] is the first one past it. The check
             // on block[3] shows that a new block doesn't come zeroed, which would hide a library
             // that forgets to fill it.
             auto* block = static_cast<char*>(allocator.AllocBlock(4));
             CHECK(block[3] != 0);
             block[4] = 0;
             allocator.FreeBlock(block);
         }},
        {"handles: 1", [&] { handles.HandleNew(1); }},
        {"while locked",
         [&] {
             const HostHandle handle = handles.HandleNew(1);
             handles.HandleLock(handle);
             handles.HandleDispose(handle);
         }},
        {"pixel locks: 1", [&] { host.ServiceFor<IHostImages>().OpenPixels(&image.Raw(), &lock); }},
        {"IHostValues: 1", [&] { values.AddRef(); }},
        {"more often than lent", [&] { values.Release(); }},
    };
    for (const auto& [complaint, misdeed] : misdeeds) {
        CAPTURE(complaint);
        misdeed();
        // The same host goes on to the next misdeed, so Close must also settle the books: a fault
        // carried over would make the next count two.
        const std::vector<std::string> faults = host.Close();
        // REQUIRE, because the next line reads the first fault.
        REQUIRE(faults.size() == 1);
        CHECK_MESSAGE(faults[0].find(complaint) != std::string::npos, faults[0]);
    }
}

TEST_CASE("values are equal by kind and content, names whatever their case") {
    CHECK(List(1, "a", PropList({{Symbol("key"), 2.5}})) ==
          List(1, "a", PropList({{Symbol("KEY"), 2.5}})));
    // No two of these may be equal, even where they look alike: 0 and 0.0 differ in kind, "a" and
    // "A" in content, and an empty text is not a void value.
    const Value different[] = {Value(),    AllZero(),   0,           0.0,         "",      "a",
                               "A",        Symbol("a"), List(),      List(0, 0),  Date(0), Date(1),
                               PropList(), Media("a"),  Point(0, 0), Picture("a")};
    // A count of one means that the value equals itself and nothing else in the list.
    for (const Value& a : different)
        CHECK(std::ranges::count(different, a) == 1);
}

namespace {

// Takes ownership of the folder, whose destructor does the cleanup under test. It runs on a thread
// of its own so that a cleanup that hangs fails the wait and doesn't block the whole run.
DWORD WINAPI RemoveScratchFolder(void* folder) {
    delete static_cast<ScratchFolder*>(folder);
    return 0;
}

}  // namespace

// Names that end in a dot or a space are reached only in the long form; a cleanup that asked for
// them in the plain form never returned.
TEST_CASE("a scratch folder goes with every name in it") {
    constexpr DWORD PatientMilliseconds = 10'000;
    auto scratch = std::make_unique<ScratchFolder>();
    const std::wstring folder = L"\\\\?\\" + std::filesystem::path(scratch->path()).wstring();
    const auto make = [&](const wchar_t* name) {
        // The handle is closed at the end of this statement; left open with no sharing, it would
        // stop the deletion. CREATE_NEW also fails if two of the names turn out to be the same
        // file.
        REQUIRE(OwnedFileHandle(CreateFileW((folder + name).c_str(), GENERIC_WRITE, 0, nullptr,
                                            CREATE_NEW, 0, nullptr)));
    };
    make(L"plain.txt");
    make(L"dot.");
    make(L"space ");
    REQUIRE(CreateDirectoryW((folder + L"inner.").c_str(), nullptr));
    make(L"inner.\\deep.");
    make(L"inner.\\deep.txt");

    // The thread owns the folder from here on, and the test may not touch it again; only the
    // copied path is used below.
    const OwnedThread remover(
        CreateThread(nullptr, 0, RemoveScratchFolder, scratch.release(), 0, nullptr));
    REQUIRE(WaitForSingleObject(remover.Get(), PatientMilliseconds) == WAIT_OBJECT_0);
    CHECK(GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES);
}
