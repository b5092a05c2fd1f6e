#pragma once

#include "automation_bridge/base/error.h"

// What a registry function answers is a Windows error code, an LSTATUS, which is the same C++ type
// as an HRESULT: either HRESULT check would take a positive code, an error, for success. The file
// that calls the registry includes this, so that in it only ThrowIfWin32Error takes a status.
void ThrowIfFailed(HRESULT) = delete;
void ThrowIfFailed(HRESULT, const char*) = delete;
