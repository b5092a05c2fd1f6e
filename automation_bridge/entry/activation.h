#pragma once

#include <windows.h>

#include <oaidl.h>

#include "automation_bridge/base/com_ptr.h"
#include "automation_bridge/base/xstring.h"

// The ways to come by a COM object. Each returns the first failure on its way. A class is named by
// its ProgID, or by its class ID in braces.

HRESULT CreateLocalObject(const CXString& progId, ComPtr<IDispatch>& object);
HRESULT CreateRemoteObject(const CXString& progId, const CXString& machine,
                           ComPtr<IDispatch>& object);
HRESULT AttachToActiveObject(const CXString& progId, ComPtr<IDispatch>& object);
// Succeeds without an object when the loaded one has no IDispatch.
HRESULT LoadObjectFromFile(const CXString& progId, const CXString& path, ComPtr<IDispatch>& object);
HRESULT BindToDisplayName(const CXString& displayName, ComPtr<IDispatch>& object);
