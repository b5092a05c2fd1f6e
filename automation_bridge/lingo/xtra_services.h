#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "automation_bridge/base/com_ptr.h"
#include "automation_bridge/base/xstring.h"
#include "automation_bridge/lingo/value_holder.h"
#include "automation_bridge/lingo/value_ref.h"
#include "host/application_services.h"
#include "host/value_services.h"

// The base of every object that serves the host: the services of its instance and its last error.
// A service that the host refuses stays empty, and using it raises E_POINTER.
class CXtraServices {
public:
    explicit CXtraServices(InstanceHeader& instance);
    CXtraServices(const CXtraServices&) = delete;
    CXtraServices& operator=(const CXtraServices&) = delete;
    virtual ~CXtraServices() = default;

    // Lingo code may drop the last reference to this object; the result keeps it alive meanwhile.
    InterfacePtr<IMoaUnknown> KeepAlive() const { return InterfacePtr(owner.owner); }

    CValueHolder NewValue() const { return CValueHolder(*hostValues); }
    CValueRef Read(const HostValue& value) const { return {*hostValues, value}; }

    // False when Lingo has no such handler, or it failed, or the stack is nearly used up.
    bool InvokeHandler(HostSymbol handler, std::initializer_list<HostValue> args,
                       CValueHolder* result = nullptr) const;
    // To the Message window, from the system code page.
    void WriteMessage(std::string_view text) const;
    // Null when the host has none to give.
    HWND GetAppWindow() const;
    HWND GetStageWindow() const;

    virtual void SetError(std::int32_t code, const char* text);
    void SetErrorText(const char* text);
    void SetErrorById(UINT stringId);
    void ClearError();

    ComPtr<IHostValues> hostValues;
    ComPtr<IHostDates> hostDates;
    ComPtr<IHostUtilities> hostUtilities;
    ComPtr<IHostLists> hostLists;
    ComPtr<IHostRuntime> hostRuntime;
    ComPtr<IHostMemberUtils> hostMemberUtils;
    ComPtr<IHostObjectValues> hostObjectValues;
    ComPtr<IHostObjectValues2> hostObjectValues2;
    ComPtr<IHostWindows> hostWindows;
    ComPtr<IHostMedia> hostMedia;
    ComPtr<IHostHandles> hostHandles;
    IHostCallback& hostCallback;

protected:
    bool Failed = false;
    CXString LastError;
    std::int32_t LastErrorCode = 0;

private:
    InstanceHeader& owner;
};

// The object behind an instance of the script class.
class CScriptObjectBase : public CXtraServices {
public:
    using CXtraServices::CXtraServices;

    virtual HRESULT Call(CallInfo& call) = 0;
};

// The object behind an instance of the value class: what the host asks of a Lingo value.
class CValueObjectBase : public CXtraServices {
public:
    using CXtraServices::CXtraServices;

    virtual HRESULT GetItem(HostSymbol property, std::int32_t& count) = 0;
    // `self` may be null.
    virtual HRESULT GetProp(const HostValue* self, HostSymbol property,
                            std::span<const HostValue> indexes, HostValue& result) = 0;
    virtual HRESULT SetProp(HostSymbol property, std::span<const HostValue> indexes,
                            const HostValue& value) = 0;
    virtual HRESULT Call(CallInfo& call) = 0;
    virtual HRESULT GetStringValue(HostValue& result) = 0;
    virtual HRESULT GetIlk(HostSymbol& ilk) = 0;
};
