#pragma once

#include <windows.h>

#include <unknwn.h>

#include <utility>

#include "automation_bridge/base/com_ptr.h"

// An object of the bridge that lives as long as somebody holds a reference to it.
class CRefObject : public IUnknown {
public:
    CRefObject() = default;
    CRefObject(const CRefObject&) = delete;
    CRefObject& operator=(const CRefObject&) = delete;

    HRESULT __stdcall QueryInterface(REFIID interfaceId, void** object) final {
        *object = interfaceId == IID_IUnknown ? ComPtr<IUnknown>(this).Detach() : nullptr;
        return *object ? S_OK : E_NOINTERFACE;
    }
    ULONG __stdcall AddRef() final { return InterlockedIncrement(&refCount); }
    ULONG __stdcall Release() final {
        const LONG remaining = InterlockedDecrement(&refCount);
        if (remaining == 0)
            delete this;
        return remaining;
    }

protected:
    virtual ~CRefObject() = default;

private:
    LONG refCount = 1;
};

// A new object of a class whose count starts at 1.
template <class Object, class... Args>
ComPtr<Object> MakeCounted(Args&&... args) {
    return ComPtr<Object>::Adopt(new Object(std::forward<Args>(args)...));
}
