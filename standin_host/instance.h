#pragma once

#include "host/interface_ptr.h"

namespace standin {

struct Exports;

// Creates an instance of a library's class and returns its owner, whose QueryInterface gives the
// class's interfaces. The instance is destroyed with the last reference. Throws ScriptError.
InterfacePtr<IMoaUnknown> CreateInstance(const Exports& exports, const GUID& classId);

}  // namespace standin
