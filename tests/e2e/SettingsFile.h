#pragma once

#include "tests/support/TextFile.h"

#include <optional>
#include <string>
#include <string_view>

namespace E2e {

// The value of a key in a section of INI text, read the way the program reads it:
// names without regard to ASCII case, spaces around names and values ignored, LF or CRLF.
std::optional<std::string> IniValue(std::string_view text, std::string_view section, std::string_view key);
// The value of a key of [Pref], or "(missing)", which reads well in a failed comparison.
std::string PrefValue(std::string_view text, std::string_view key);

} // namespace E2e
