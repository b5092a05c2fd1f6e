// The Binary wrapper's bytes as text. Searching and changing case stop at the first zero byte.

#include "automation_bridge/helpers/binary_wrapper.h"
#include "automation_bridge/lingo/host_text.h"
#include "host/ascii.h"

namespace {

constexpr int BitsPerDigit = 4;

std::optional<int> HexDigitValue(char digit) {
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    const char letter = ToLowerAscii(digit);
    return letter >= 'a' && letter <= 'f' ? std::optional(letter - 'a' + 10) : std::nullopt;
}

// From the optional argument `CaseSensitive`.
DWORD ComparisonFlags(const CArguments& args, std::int32_t position) {
    return args.IntegerOr(position, 0) != 0 ? 0 : NORM_IGNORECASE;
}

}  // namespace

bool CBinaryWrapper::IsRecodedForLingo() const {
    return contentsType == ContentsType::MBCSString && HostIsUnicode() &&
           settings.codePage != CP_UTF8;
}

void CBinaryWrapper::GetString(CRequest& request) {
    const std::string_view bytes = buffer.View();
    if (contentsType == ContentsType::UnicodeString) {
        const std::wstring_view units(reinterpret_cast<const wchar_t*>(bytes.data()),
                                      bytes.size() / sizeof(wchar_t));
        request.result.SetTextRaw(*hostHandles, FromWide(units, LingoCodePage(settings.codePage)));
    } else if (IsRecodedForLingo()) {
        request.result.SetTextRaw(*hostHandles, Recode(bytes, settings.codePage, CP_UTF8));
    } else {
        request.result.SetTextRaw(*hostHandles, bytes);
    }
}

void CBinaryWrapper::SetString(CRequest& request) {
    const CRawText text(request.value.ExpectString());
    if (contentsType == ContentsType::UnicodeString) {
        const std::wstring units = ToWide(text.View(), LingoCodePage(settings.codePage));
        buffer.Assign(
            {reinterpret_cast<const char*>(units.data()), units.size() * sizeof(wchar_t)});
    } else if (IsRecodedForLingo()) {
        buffer.Assign(Recode(text.View(), CP_UTF8, settings.codePage));
    } else {
        buffer.Assign(text.View());
    }
}

void CBinaryWrapper::GetHexString(CRequest& request) {
    constexpr char Digits[] = "0123456789ABCDEF";
    CBinaryStream text;
    text.SetSize(std::int64_t{buffer.GetSize()} * 2 + 1);
    char* next = text.data();
    for (const unsigned char byte : buffer) {
        *next++ = Digits[byte >> BitsPerDigit];
        *next++ = Digits[byte % (1 << BitsPerDigit)];
    }
    request.result.SetTextRaw(text.data());
}

// Whatever is no digit is skipped; a last digit on its own is the high half of a byte.
void CBinaryWrapper::SetHexString(CRequest& request) {
    const CRawText text(request.value.ExpectString());
    buffer.SetSize(0);
    buffer.SetSize((text.View().size() + 1) / 2);
    std::size_t digits = 0;
    for (const char character : text.View()) {
        if (const std::optional value = HexDigitValue(character)) {
            buffer[digits / 2] |= *value << (digits % 2 == 0 ? BitsPerDigit : 0);
            ++digits;
        }
    }
    buffer.SetSize((digits + 1) / 2);
}

void CBinaryWrapper::SearchReplace(CRequest& request) {
    request.args.ExpectCount(2, 3);
    const CXString what = request.args[0].ExpectText();
    const CXString replaceTo = request.args[1].ExpectText();
    const DWORD flags = ComparisonFlags(request.args, 2);

    const std::string_view text = UpToFirstZero(buffer.View());
    CXString replaced;
    std::size_t done = 0;
    while (const auto match = what.empty() ? std::nullopt : Find(text, done, what, flags)) {
        replaced.append(text.substr(done, *match - done)).append(replaceTo);
        done = *match + what.size();
    }
    buffer.Assign(replaced.append(text.substr(done)));
}

void CBinaryWrapper::FindEitherWay(CRequest& request) {
    request.args.ExpectCount(1, 3, request.args.Has(0) ? 4 : 1);
    const CXString what = request.args[0].ExpectText();
    const std::int32_t startIndex = request.args.IntegerOr(1, 0);
    const DWORD flags = ComparisonFlags(request.args, 2);

    const std::string_view text = UpToFirstZero(buffer.View());
    const bool isForwards = request.name == Sym_Find;
    const std::size_t start = startIndex > 0 ? startIndex - 1 : isForwards ? 0 : text.size();
    const std::optional match = (isForwards ? Find : FindBackwards)(text, start, what, flags);
    request.result.SetInteger(match ? *match + 1 : 0);
}

void CBinaryWrapper::ChangeCase(CRequest& request) {
    request.args.ExpectCount(0);
    if (const std::size_t length = UpToFirstZero(buffer.View()).size())
        (request.name == Sym_MakeUpper ? CharUpperBuffA : CharLowerBuffA)(buffer.data(), length);
}
