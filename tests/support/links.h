#pragma once

#include <string>

// A symbolic link at a full path to a name relative to the link's folder, from its making to the
// end of the scope. Under Wine it is a Unix link, made by the system's own program, which Wine
// shows as the file or folder that it leads to and cannot remove; on Windows, a Windows link.
class SymbolicLink {
public:
    SymbolicLink(const std::string& link, const std::string& target);
    SymbolicLink(const SymbolicLink&) = delete;
    SymbolicLink& operator=(const SymbolicLink&) = delete;
    ~SymbolicLink();

private:
    const std::string link;
};

// Lets only the file's owner reach it: under Wine its Unix mode becomes 0600, made by the system's
// own program; on Windows its access list grants its owner alone.
void MakeOwnersOnly(const std::string& file);
