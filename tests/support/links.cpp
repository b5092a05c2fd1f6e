/*
 * Makes and removes symbolic links and narrows the access to a file, through Windows functions or,
 * under Wine, through Unix programs. Whether kernel32.dll exports Wine's function for Unix names
 * decides which way is taken. The Unix way translates the path, starts the program and then polls
 * the file system until the effect shows.
 */
#include "tests/support/links.h"

#include <windows.h>

#include <aclapi.h>
#include <doctest/doctest.h>

#include <algorithm>

namespace {

constexpr DWORD PatienceMilliseconds = 10'000;
constexpr DWORD PollMilliseconds = 10;
// Windows makes a link for a user without the right to, where the machine is set up for that.
constexpr DWORD WithoutPrivilege = 2;

using UnixNameOf = char*(CDECL*)(const wchar_t*);

// Wine's way to a Unix name; none on Windows.
UnixNameOf UnixNames() {
    return reinterpret_cast<UnixNameOf>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
}

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Call it only where UnixNames() is not null. Each byte is widened by itself, so the path must be
// ASCII. Wine allocates the name on the process heap, which is why HeapFree releases it once it is
// copied.
std::string UnixNameOfPath(const std::string& path) {
    const std::wstring wide(path.begin(), path.end());
    char* name = UnixNames()(wide.c_str());
    REQUIRE(name);
    const std::string unix = name;
    HeapFree(GetProcessHeap(), 0, name);
    return unix;
}

// Runs a program of the Unix side, which Wine starts but gives no exit code of, so its work is
// waited for until `done`.
void RunUnixProgram(const std::string& program, std::string arguments,
                    bool (*done)(const std::string&), const std::string& path) {
    // The command line starts with the Unix path, which the program sees as its own name, while
    // Windows finds the program by its name on drive Z:. CreateProcess takes a buffer that it may
    // change, so the command is a local string.
    std::string command = '"' + program + "\" " + arguments;
    const std::string windowsName = "Z:" + program;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    REQUIRE(CreateProcessA(windowsName.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                           nullptr, &startup, &started));
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    // At most 1000 pauses of 10 ms, about ten seconds. `done` is asked once more after the loop,
    // so work that ends during the last pause still counts.
    for (DWORD waited = 0; !done(path) && waited < PatienceMilliseconds; waited += PollMilliseconds)
        Sleep(PollMilliseconds);
    REQUIRE_MESSAGE(done(path), command);
}

}  // namespace

SymbolicLink::SymbolicLink(const std::string& link, const std::string& target) : link(link) {
    if (!UnixNames()) {
        // The target is relative to the link's folder: for the link c:\a\link and the target b,
        // the attributes are those of c:\a\b. Windows needs to know the kind of link beforehand.
        // The target must exist by now, since the answer for a missing one has every bit set and
        // would select a directory link.
        const std::string full = link.substr(0, link.find_last_of('\\') + 1) + target;
        const DWORD kind = GetFileAttributesA(full.c_str()) & FILE_ATTRIBUTE_DIRECTORY
                               ? SYMBOLIC_LINK_FLAG_DIRECTORY
                               : 0;
        REQUIRE(CreateSymbolicLinkA(link.c_str(), target.c_str(), kind | WithoutPrivilege));
        return;
    }
    std::string unixTarget = target;
    std::ranges::replace(unixTarget, '\\', '/');
    // The quotes keep paths with spaces whole.
    RunUnixProgram("/bin/ln", "-s \"" + unixTarget + "\" \"" + UnixNameOfPath(link) + '"', Exists,
                   link);
}

SymbolicLink::~SymbolicLink() {
    if (!UnixNames()) {
        const DWORD attributes = GetFileAttributesA(link.c_str());
        // A link to a folder counts as a directory, which DeleteFile refuses. RemoveDirectory
        // takes away the link alone and leaves the folder that it leads to.
        attributes& FILE_ATTRIBUTE_DIRECTORY ? RemoveDirectoryA(link.c_str())
                                             : DeleteFileA(link.c_str());
        return;
    }
    RunUnixProgram(
        "/bin/rm", '"' + UnixNameOfPath(link) + '"',
        [](const std::string& path) { return !Exists(path); }, link);
}

void MakeOwnersOnly(const std::string& file) {
    if (!UnixNames()) {
        // `owner` points into `descriptor`, so the descriptor is freed only after the owner has
        // been copied into the access list.
        PSID owner = nullptr;
        PSECURITY_DESCRIPTOR descriptor = nullptr;
        REQUIRE(GetNamedSecurityInfoA(file.c_str(), SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION,
                                      &owner, nullptr, nullptr, nullptr,
                                      &descriptor) == ERROR_SUCCESS);
        alignas(ACL) char listBytes[256];
        const auto list = reinterpret_cast<PACL>(listBytes);
        REQUIRE(InitializeAcl(list, sizeof listBytes, ACL_REVISION));
        REQUIRE(AddAccessAllowedAce(list, ACL_REVISION, FILE_ALL_ACCESS, owner));
        std::string name = file;
        // The protected flag keeps out entries inherited from the folder, which would otherwise
        // let others in beside the owner.
        REQUIRE(
            SetNamedSecurityInfoA(name.data(), SE_FILE_OBJECT,
                                  DACL_SECURITY_INFORMATION | PROTECTED_DACL_SECURITY_INFORMATION,
                                  nullptr, nullptr, list, nullptr) == ERROR_SUCCESS);
        LocalFree(descriptor);
        return;
    }
    // The mark goes once the mode is set, which Wine shows no other way.
    const std::string mark = file + ".mode";
    // The mark must exist before the shell starts, or the wait for its going would end at once. As
    // `&&` joins the commands, a failed chmod leaves the mark in place and the wait ends in a
    // failed check.
    CloseHandle(CreateFileA(mark.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    RunUnixProgram(
        "/bin/sh",
        "-c \"chmod 600 '" + UnixNameOfPath(file) + "' && rm '" + UnixNameOfPath(mark) + "'\"",
        [](const std::string& path) { return !Exists(path); }, mark);
}
