#pragma once

#include <initializer_list>
#include <string_view>

#include "automation_bridge/wrapper/smart_wrapper.h"

// The companion extension that shows a description of an interface or a type library.
class CVistomar {
public:
    // Asks Lingo for the extension.
    explicit CVistomar(const CSmartWrapper& wrapper);

    explicit operator bool() const { return isInstalled; }

    // Each has it show what the arguments stand for.
    void Browse(const HostValue& object);
    void Browse(const GUID& library);
    void Browse(const GUID& library, const GUID& type);

    // A line for a help text that says how it went. The subject is "type library", for one.
    CXString Note(std::string_view subject) const;

private:
    CValueHolder TextOf(const GUID& guid) const;
    void Send(std::initializer_list<HostValue> args);

    const CSmartWrapper& wrapper;
    CValueHolder xtra;
    bool isInstalled;
    bool hasShown = false;
};
