#pragma once
// The message for a settings value refused at load: the value, the rule it broke, and what the
// key is taken as instead, so that a typing error in the file is never lost without a word.

#include <string>
#include <string_view>

namespace tessaro {

// "<what> '<value>' refused: <rule>. The settings file's [<section>] <key> is taken as
// <fallback>."
std::string SettingRefused(std::string_view what, std::string_view value, std::string_view rule,
                           std::string_view section, std::string_view key,
                           std::string_view fallback);

}  // namespace tessaro
