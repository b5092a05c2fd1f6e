#pragma once

#include <cstdint>

#include "host/application_services.h"
#include "host/interface_ptr.h"
#include "host/lingo_call.h"

enum Md5Error : std::int32_t {
    Md5ErrorNone = 0,
    Md5ErrorFileUnusable = -2,
};

// What the methods keep in each instance.
struct Digester {
    InterfacePtr<IHostFileSpec> hostFileSpec;
    Md5Error md5LastError;
};

// The Lingo methods. Paths and strings are taken as the bytes that the host holds.
HRESULT getFileMD5(Digester& instance, LingoCall& call);
HRESULT getStringMD5(Digester& instance, LingoCall& call);
HRESULT getLastError(Digester& instance, LingoCall& call);
