// What holds for every built library as a file and as a set of classes.

#include <set>

#include "host/ascii.h"
#include "tests/support/module_image.h"
#include "tests/support/test_movie.h"

namespace {

struct Built {
    std::string name;
    std::array<WORD, 4> version;
    // Compared with every entry of the class table, so all classes of one library must carry the
    // same number.
    std::uint32_t classVersion;
    GUID firstClassId;
};

const Built Libraries[] = {
    {"Tamberlo", {2, 6, 1, 127}, 0x020601BF, "E9D75C01-344E-4CA2-AEC5-0DC2CD22E528"_guid},
    {"vexoMD5", {1, 1, 0, 0}, 0x010100C0, "51DB278E-FD5F-4DD5-8142-279BC6DD5A20"_guid},
    {"KessFile", {3, 1, 3, 0}, 0x020100C0, "7144B382-E155-11D6-8515-0050E445BF75"_guid},
    {"KessMenu", {1, 2, 0, 0}, 0x0A0100C0, "DC9F1D26-0AE2-4C7C-AA90-17B598C4C597"_guid},
};

// GetModuleFileNameA returns the length without the terminator, and that length bounds the string.
// A failed call returns 0 and so gives an empty name; a path that doesn't fit is cut at MAX_PATH
// characters.
std::string FileNameOf(HMODULE module) {
    char name[MAX_PATH];
    return {name, GetModuleFileNameA(module, name, MAX_PATH)};
}

std::array<WORD, 4> VersionOf(const std::string& file) {
    std::string resource(GetFileVersionInfoSizeA(file.c_str(), nullptr), '\0');
    REQUIRE(GetFileVersionInfoA(file.c_str(), 0, resource.size(), resource.data()));
    VS_FIXEDFILEINFO* info = nullptr;
    UINT size = 0;
    // The root block is returned as a pointer into the resource buffer, so info is valid only
    // while that string lives and must not be freed.
    REQUIRE(VerQueryValueA(resource.data(), "\\", reinterpret_cast<void**>(&info), &size));
    return {HIWORD(info->dwFileVersionMS), LOWORD(info->dwFileVersionMS),
            HIWORD(info->dwFileVersionLS), LOWORD(info->dwFileVersionLS)};
}

}  // namespace

TEST_CASE("a library is a hardened PE32 file with five exports and only Windows imports") {
    // Spelled in lower case because the set compares exactly and the import names are lowered
    // before the lookup.
    const std::set<std::string> windowsDlls = {"advapi32.dll", "gdi32.dll", "kernel32.dll",
                                               "msvcrt.dll",   "ole32.dll", "oleaut32.dll",
                                               "oledlg.dll",   "user32.dll"};
    for (const Built& built : Libraries) {
        CAPTURE(built.name);
        const TestMovie movie(built.name);
        const ModuleImage image(movie.library.Module());
        const IMAGE_NT_HEADERS& headers = image.Headers();

        CHECK(headers.FileHeader.Machine == IMAGE_FILE_MACHINE_I386);
        CHECK((headers.OptionalHeader.DllCharacteristics & IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE));
        CHECK((headers.OptionalHeader.DllCharacteristics & IMAGE_DLLCHARACTERISTICS_NX_COMPAT));
#ifdef NDEBUG
        // Checked only when NDEBUG is defined; other builds may keep their COFF symbols.
        CHECK(headers.FileHeader.NumberOfSymbols == 0);
#endif
        CHECK(VersionOf(FileNameOf(movie.library.Module())) == built.version);
        // Loading has found the five by name.
        CHECK(image.Directory<IMAGE_EXPORT_DIRECTORY>(IMAGE_DIRECTORY_ENTRY_EXPORT)
                  ->NumberOfFunctions == 5);
        for (const IMAGE_IMPORT_DESCRIPTOR& source : image.Imports()) {
            std::string dll = image.At<char>(source.Name);
            // An import table keeps whatever case the linker was given, and Windows ignores it:
            // KERNEL32.dll has to match kernel32.dll.
            std::ranges::transform(dll, dll.begin(), ToLowerAscii);
            CHECK_MESSAGE(windowsDlls.contains(dll), dll);
        }
    }
}

TEST_CASE("a library leaves the process when it is unloaded, and loads again") {
    for (const Built& built : Libraries) {
        // The second round is the one that loads the library again after it has left.
        for (int round = 0; round < 2; ++round) {
            // The movie is a temporary that lasts until the semicolon: the module is still loaded
            // while its name is read, and released before the next line asks for it.
            // GetModuleHandleA adds no reference, so the question itself can't keep the library in
            // the process.
            const std::string file = FileNameOf(TestMovie(built.name).library.Module());
            CHECK_MESSAGE(GetModuleHandleA(file.c_str()) == nullptr, file);
        }
    }
}

TEST_CASE("the exports answer from the class table") {
    const GUID unknown = "11111111-2222-3333-4444-555555555555"_guid;
    for (const Built& built : Libraries) {
        CAPTURE(built.name);
        TestMovie movie(built.name);
        const Exports& exports = movie.library.Exported();

        // The order of the table is part of what is checked: the class named in the row comes
        // first and IMoaRegister second.
        const std::vector<ClassInfoEntry>& classes = movie.library.Classes();
        CHECK(classes[0].classId == built.firstClassId);
        CHECK(classes[0].interfaceId == "00000001-0000-0000-C000-000000000046"_guid);
        CHECK(classes[0].interfaceVersion == 1);
        CHECK(classes[1].interfaceId == IMoaRegister::Iid);
        CHECK(classes[1].interfaceVersion == built.classVersion);
        for (const ClassInfoEntry& entry : classes)
            CHECK(entry.classVersion == built.classVersion);

        CHECK(CODE_OF(CreateInstance(exports, unknown)) == HostErrNoClass);
        void* object = nullptr;
        // A known class asked for an unknown interface gives the same code as an unknown class.
        CHECK(exports.getClassObject(built.firstClassId, unknown, &object) == HostErrNoClass);
        ClassInfoEntry* entries = nullptr;
        movie.FailAllocation(1);
        CHECK(exports.getClassInfo(&movie.ServiceFor<IHostAllocator>(), &entries) ==
              HostErrOutOfMemory);

        // A living object must hold the library in memory. The refused QueryInterface must not
        // leave a reference behind, or canUnloadNow would still say in use after the Reset.
        auto registration = movie.library.Create<IMoaRegister>();
        CHECK(registration->QueryInterface(&unknown, &object) == HostErrNoInterface);
        CHECK(exports.canUnloadNow() == HostErrStillInUse);
        registration.Reset();
        CHECK(exports.canUnloadNow() == S_OK);
    }
}

TEST_CASE("Register passes on the host's refusal and leaks nothing") {
    for (const Built& built : Libraries) {
        CAPTURE(built.name);
        TestMovie movie(built.name);
        for (const char* operation : {"AddClassEntry", "PutEntry"}) {
            // Each operation is refused alone and allowed again, so that the next pass, and the
            // sweep after the loop, meet no refusal left over.
            movie.Refuse(operation);
            CHECK(CODE_OF(movie.library.Register()) == HostErrGeneric);
            movie.Allow(operation);
        }
        movie.sweepAllocations(
            [&] { return Value(movie.library.Register().size()); },
            [](const TestMovie::Outcome& outcome) {
                // A run that was starved of memory must say so, and one that was not must succeed;
                // any other code means that a failed allocation was swallowed or misreported.
                CHECK(outcome.code == (outcome.starved ? HostErrOutOfMemory : S_OK));
            });
    }
}

TEST_CASE("a selector beyond the method table does nothing") {
    for (const Built& built : Libraries) {
        const TestMovie movie(built.name);
        // Selectors count from 0, so the size is the first one past the end: a table of four
        // methods would have 0 to 3, and 4 is beyond. The values -1 and INT32_MAX try both far
        // ends of the signed range.
        const std::int32_t beyond = movie.library.Methods().size();
        for (const std::int32_t selector : {-1, beyond, INT32_MAX})
            CHECK(RunCall(movie.library.SharedScript(), selector, {}).isVoid());
    }
}

TEST_CASE("a library unwinds its own exceptions beside somebody else's MinGW runtime") {
    // Loaded before any library, so that both runtimes are in the process when the refused
    // registration makes the library throw.
    const HMODULE runtime = LoadLibraryA(SHARED_MINGW_RUNTIME);
    REQUIRE(runtime);
    for (const Built& built : Libraries) {
        TestMovie movie(built.name);
        movie.Refuse("AddClassEntry");
        CHECK(CODE_OF(movie.library.Register()) == HostErrGeneric);
    }
    // Each movie has gone at the end of its pass, so the foreign runtime outlasts every library
    // tested beside it.
    FreeLibrary(runtime);
}
