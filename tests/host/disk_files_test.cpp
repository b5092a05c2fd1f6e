// Which names every library takes for devices before it opens anything, and which it leaves to the
// handle that the name opens.

#include "host/disk_files.h"

#include "host/windows_handle.h"
#include "tests/support/devices.h"
#include "tests/support/import_patch.h"
#include "tests/support/test_movie.h"

TEST_CASE("a device is known by its name in every form that Windows gives it") {
    const std::pair<const wchar_t*, bool> names[] = {
        // DOS device names, in any folder, with an extension, a colon or spaces after them.
        {L"NUL", true},
        {L"con", true},
        {L"nul.", true},
        {L"COM1.txt", true},
        {L"LPT1 ", true},
        {L"NUL .txt", true},
        {L"CON:", true},
        {L"COM1:9600", true},
        {L"c:\\dir\\con", true},
        {L"c:/dir/aux.x.y", true},
        {L"C:prn", true},
        {L"..\\lpt9", true},
        {L"CONIN$", true},
        {L"conout$", true},
        // The device namespace: devices named whole, and pipes and mailslots, also a server's.
        {L"\\\\.\\NUL", true},
        {L"\\\\?\\nul", true},
        {L"\\??\\CON", true},
        {L"\\\\.\\CONIN$", true},
        {L"\\\\.\\x\\..\\NUL", true},
        {L"\\\\.\\pipe\\x", true},
        {L"\\\\?\\PIPE\\", true},
        {L"//./pipe/x", true},
        {L"\\\\.\\mailslot\\x", true},
        {L"\\\\server\\pipe\\x", true},
        {L"\\\\*\\mailslot\\x", true},
        {L"\\\\?\\UNC\\server\\pipe\\x", true},
        // Files and folders, whatever they are called.
        {L"", false},
        {L"notes.txt", false},
        {L"console.txt", false},
        {L"COM0", false},
        {L"COM10", false},
        {L"nul\\file.txt", false},
        {L"c:\\dir\\con\\", false},
        {L"\\\\.\\C:\\dir\\f.txt", false},
        {L"\\\\?\\C:\\dir\\f.txt", false},
        {L"//./C:/dir/f.txt", false},
        {L"\\??\\C:\\dir\\f.txt", false},
        {L"\\\\?\\C:\\dir\\NUL", false},
        {L"\\\\.\\C:\\dir\\NUL", false},
        {L"\\\\?\\NUL.txt", false},
        {L"\\\\server\\share\\con", false},
        {L"\\\\server\\pipes\\x", false},
        {L"\\\\?\\UNC\\server\\share\\pipe", false},
        {L"c:\\pipe\\x", false},
        // Judged by the handle: a volume or a disk, and whatever the namespace holds.
        {L"\\\\.\\C:", false},
        {L"\\\\.\\PhysicalDrive0", false},
        {L"\\\\?\\GLOBALROOT\\Device\\Null", false},
        {L"\\\\.\\COM10", false},
    };
    for (const auto& [name, isDevice] : names) {
        CAPTURE(std::filesystem::path(name).string());
        CHECK(NamesDevice(name) == isDevice);
    }
}

TEST_CASE("a narrow name is a device by the same rule, in the code page of the narrow functions") {
    for (const char* name : {"NUL", "c:\\dir\\COM1.txt", "\\\\.\\pipe\\x"})
        CHECK(NamesDevice(name));
    for (const char* name : {"notes.txt", "\\\\.\\C:\\dir\\f.txt", "\\\\?\\C:\\dir\\NUL", ""})
        CHECK(!NamesDevice(name));
}

TEST_CASE("a DOS device's name that the system keeps as a path is what that path opens") {
    if (!MakesFilesOfSuperscriptDevices()) {
        MESSAGE("skipped: this system takes COM\u00B9 for a device in any folder");
        return;
    }
    const ScratchFolder folder;
    const auto full = [&](const std::string& name) {
        const std::string path = folder.path(name);
        return std::filesystem::path(std::u8string(path.begin(), path.end())).wstring();
    };
    folder.put("COM\u00B9.txt", "text");
    // A file, held by another for itself alone; nothing yet, also in a folder that is missing.
    const OwnedFileHandle held(CreateFileW(full("COM\u00B9.txt").c_str(), GENERIC_READ, 0, nullptr,
                                           OPEN_EXISTING, 0, nullptr));
    REQUIRE(held);
    for (const char* name : {"COM\u00B9.txt", "lpt\u00B3.log", "missing\\COM\u00B2"}) {
        CAPTURE(std::string(name));
        CHECK(!NamesDevice(full(name)));
    }
    // What it opens decides, where the name is such a device's: here a device.
    const auto asDevice = PATCH_IMPORT(GetModuleHandleW(nullptr), GetFileType,
                                       [](auto) -> DWORD { return FILE_TYPE_CHAR; });
    CHECK(NamesDevice(full("COM\u00B9.txt")));
    CHECK(!NamesDevice(full("notes.txt")));
}
