// The services for the application, its movie, cast members, windows and files.

#include <cstring>
#include <string>
#include <string_view>

#include "standin_host/cells.h"
#include "standin_host/service.h"

namespace standin {
namespace {

class AppInfo final : public Service<IHostAppInfo> {
public:
    AppInfo() : Service("IHostAppInfo") {}

    HRESULT __stdcall QueryInfoText(AppInfoSelector selector, char* buffer,
                                    std::int32_t size) override {
        const Profile& profile = Host::Current().profile;
        return Serve(__func__, [&] {
            CopyInto(selector == AppInfoProductName ? profile.product
                     : selector == AppInfoVersion   ? profile.version
                                                    : "Author",
                     buffer, size);
        });
    }
};

class Windows final : public Service<IHostWindows> {
public:
    Windows() : Service("IHostWindows") {}

    HRESULT __stdcall GetHostWindows(HWND* first, HWND* application) override {
        return Serve(__func__, [&] { Host::Current().GetWindows(*first, *application); });
    }
};

// A member reference holds the member's value, which the caller keeps alive.
class MemberUtils final : public Service<IHostMemberUtils> {
public:
    MemberUtils() : Service("IHostMemberUtils") {}

    HRESULT __stdcall ValueToMemberRef(const HostValue* member, MemberRef* reference) override {
        return Serve(__func__, [&] { std::memcpy(reference, member, sizeof *member); });
    }
    HRESULT __stdcall InitMediaRequest(HostSymbol label, HostSymbol format, ReservedWord,
                                       ReservedWord, ReservedWord, MediaRequest* request) override {
        return Serve(__func__, [&] { *request = {label, format, nullptr, {}}; });
    }
};

class CastMember final : public Service<IHostMember> {
public:
    CastMember() : Service("IHostMember") {}

    HRESULT __stdcall ReadMedia(MediaRequest* request) override {
        return Serve(__func__, [&] {
            if (Name(request->label) != "Composite" || Name(request->format) != "MoaHandle")
                throw ScriptError(HostErrBadValue);
            request->media = LendHandle(media);
        });
    }

    std::string media;
};

class Stage final : public Service<IHostStage> {
public:
    Stage() : Service("IHostStage") {}

    HRESULT __stdcall FillWindowInfo(StageWindowInfo* info) override {
        return Serve(__func__, [&] {
            info->kind = Host::Current().profile.stageWindowKind;
            info->window = Host::Current().StageWindow();
        });
    }
};

class Movie final : public Service<IHostMovie> {
public:
    Movie() : Service("IHostMovie") {}

    HRESULT __stdcall MemberFromRef(const MemberRef* reference, IHostMember** member) override {
        return Serve(__func__, [&] {
            HostValue value;
            std::memcpy(&value, reference, sizeof value);
            castMember.media = Value::Share(value).bytes();
            *member = castMember.Lend();
        });
    }
    HRESULT __stdcall StageObject(IHostStage** lent) override {
        return Serve(__func__, [&] { *lent = stage.Lend(); });
    }

private:
    CastMember castMember;
    Stage stage;
};

class Runtime final : public Service<IHostRuntime> {
public:
    Runtime() : Service("IHostRuntime") {}

    // As in Lingo, an object in the first argument is asked before the movie.
    HRESULT __stdcall InvokeHandler(HostSymbol handler, std::int32_t argCount,
                                    const HostValue* args, HostValue* result) override {
        return Serve(__func__, [&] {
            std::vector<Value> values;
            for (const HostValue& argument : std::span(args, argCount))
                values.push_back(Value::Share(argument));
            const Name name(handler);
            ScriptCell* object = values.empty() ? nullptr : values[0].Find<ScriptCell>();
            const Value answer = object && object->handlers.contains(name)
                                     ? object->Send(name, values)
                                     : Host::Current().apply(name, values);
            if (result)
                *result = answer.Lend();
        });
    }
    HRESULT __stdcall CurrentMovie(IHostMovie** lent) override {
        return Serve(__func__, [&] { *lent = movie.Lend(); });
    }
    HRESULT __stdcall ExpandPath(const char* text, char* buffer, std::int32_t size) override {
        const std::string& folder = Host::Current().profile.movieFolder;
        return Serve(__func__,
                     [&] { CopyInto(*text == '@' ? folder + (text + 1) : text, buffer, size); });
    }

private:
    Movie movie;
};

constexpr std::wstring_view LongForm = L"\\\\?\\";
constexpr std::wstring_view LongServerForm = L"\\\\?\\UNC\\";
constexpr std::wstring_view DeviceForm = L"\\\\.\\";
constexpr std::wstring_view ServerRoot = L"\\\\";

// A full path in the form that reaches it whatever its length: the long form past the plain form's
// limit, and as it is below it, or when it is in the long form or the device namespace already.
std::wstring AnyLengthForm(const std::wstring& full) {
    if (full.size() < MAX_PATH || full.starts_with(LongForm) || full.starts_with(DeviceForm))
        return full;
    if (full.starts_with(ServerRoot))
        return std::wstring(LongServerForm) += full.substr(ServerRoot.size());
    return std::wstring(LongForm) += full;
}

// The attributes at a path in the system code page, of any length, as the wide functions of
// Windows reach it: so that what a library does with a long path shows.
DWORD AttributesAt(const char* path) {
    std::wstring wide(MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0), L'\0');
    MultiByteToWideChar(CP_ACP, 0, path, -1, wide.data(), wide.size());
    std::wstring full(GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr), L'\0');
    full.resize(GetFullPathNameW(wide.c_str(), full.size(), full.data(), nullptr));
    if (wide.starts_with(LongForm) || full.empty())
        return GetFileAttributesW(wide.c_str());
    return GetFileAttributesW(AnyLengthForm(full).c_str());
}

// All who ask for a file object share this one, which does no harm on a single thread.
class FileSpec final : public Service<IHostFileSpec> {
public:
    FileSpec() : Service("IHostFileSpec") {}

    HRESULT __stdcall SetPathText(const char* path) override {
        return Serve(__func__, [&] { attributes = AttributesAt(path); });
    }
    std::int32_t __stdcall CheckIsFolder() override {
        return CheckExists() && (attributes & FILE_ATTRIBUTE_DIRECTORY);
    }
    std::int32_t __stdcall CheckExists() override { return attributes != INVALID_FILE_ATTRIBUTES; }

private:
    DWORD attributes = INVALID_FILE_ATTRIBUTES;
};

}  // namespace

void AddMovieServices(Services& services) {
    services.push_back(std::make_unique<AppInfo>());
    services.push_back(std::make_unique<Service<IHostAuxServices>>("IHostAuxServices"));
    services.push_back(std::make_unique<Windows>());
    services.push_back(std::make_unique<MemberUtils>());
    services.push_back(std::make_unique<Runtime>());
    services.push_back(std::make_unique<FileSpec>());
}

}  // namespace standin
