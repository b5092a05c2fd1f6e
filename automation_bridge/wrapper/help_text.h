#pragma once

#include <string_view>

#include "automation_bridge/base/xstring.h"

// The lines that the `Interface` texts of the wrapper kinds share. Every line ends in a line feed.

// The title, the subtitle if any, where the documentation is, and an empty line.
CXString HelpHeader(std::string_view title, std::string_view subtitle = {});

constexpr std::string_view GetEnumHelp =
    "GetEnum( NamedValue ) -- returns the value from named constant. NamedValue can be string or symbol\n";

constexpr std::string_view UnicodeHelp = R"(-- Unicode support:
CodePage -- read/write value that indicates the code page number used for Unicode to Lingo String translation
UnicodeAsBinaryMode -- read/write value that controls how Unicode text is translated to Lingo
-- When set to true, any string will be returned as Binary wrapper containing UnicodeString data

)";

constexpr std::string_view ErrorPropertiesHelp = R"(-- Other common error handling properties:
Failed -- read only, returns true when the last access to binary data has failed
Succeeded -- read only, returns true when the last access to binary data has succeeded
LastError -- read only, returns the description of the last error if any
LastErrorCode -- read only, returns the code of the last error if any
DebugMode -- read/write value which indicates whether error descriptions will be output right into Messages window
)";

template <class... Pieces>
CXString Concatenate(const Pieces&... pieces) {
    CXString text;
    (text.append(pieces), ...);
    return text;
}
