#include "md5_digest/methods.h"

#include <io.h>

#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/disk_files.h"
#include "md5_digest/md5.h"

namespace {

// The position of a method's one argument, after `me`.
constexpr std::int32_t FirstArgument = 1;

// Large enough to make the cost of a read vanish, small enough to stay in the processor's cache.
constexpr std::size_t Md5ReadChunk = 128 * 1024;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

std::string FinishAsText(Md5State& state) {
    constexpr char Digits[] = "0123456789abcdef";
    Md5Digest digest;
    Md5Finish(state, digest);
    std::string text;
    for (const std::uint8_t byte : digest)
        text += {Digits[byte >> 4], Digits[byte & 0x0F]};
    return text;
}

bool NamesFile(IHostFileSpec& fileSpec, const char* path) {
    return fileSpec.SetPathText(path) == S_OK && fileSpec.CheckExists() == 1 &&
           fileSpec.CheckIsFolder() == 0;
}

// Nothing unless every byte of the file was read, and nothing for a device, a pipe or a volume.
// The path is completed as the other libraries complete it, and opened in the form that reaches
// it whatever its length.
std::optional<std::string> DigestFile(const char* path) {
    if (NamesDevice(path))
        return std::nullopt;
    const std::wstring full = LongFormOf(CompletedPath(WideFileName(path)));
    const std::unique_ptr<std::FILE, FileCloser> file(_wfopen(full.c_str(), L"rb"));
    if (!file || !IsDiskFile(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file.get())))))
        return std::nullopt;

    Md5State state;
    Md5Init(state);
    std::vector<char> chunk(Md5ReadChunk);
    while (const std::size_t count = std::fread(chunk.data(), 1, chunk.size(), file.get()))
        Md5Append(state, chunk.data(), count);
    if (std::ferror(file.get()))
        return std::nullopt;
    return FinishAsText(state);
}

}  // namespace

HRESULT getFileMD5(Digester& instance, LingoCall& call) {
    instance.md5LastError = Md5ErrorNone;
    const char* path = call.Text(FirstArgument);
    const auto digest = NamesFile(*instance.hostFileSpec, path) ? DigestFile(path) : std::nullopt;
    if (!digest)
        instance.md5LastError = Md5ErrorFileUnusable;
    return call.AnswerText(digest ? digest->c_str() : "");
}

HRESULT getStringMD5(Digester& instance, LingoCall& call) {
    instance.md5LastError = Md5ErrorNone;
    const char* text = call.Text(FirstArgument);
    Md5State state;
    Md5Append(Md5Init(state), text, call.TextLength(FirstArgument));
    return call.AnswerText(FinishAsText(state).c_str());
}

HRESULT getLastError(Digester& instance, LingoCall& call) {
    return call.AnswerInteger(instance.md5LastError);
}
