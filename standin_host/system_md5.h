#pragma once

#include <string>
#include <string_view>

namespace standin {

// The digest by the MD5 of Windows' advapi32, in hexadecimal: a second opinion and a yardstick.
std::string SystemMd5(std::string_view bytes);

}  // namespace standin
