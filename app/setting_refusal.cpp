/*
 * Joins a refused settings value, the rule it broke and the value used instead into one message
 * for the operator.
 */
#include "app/setting_refusal.h"

namespace tessaro {

std::string SettingRefused(std::string_view what, std::string_view value, std::string_view rule,
                           std::string_view section, std::string_view key,
                           std::string_view fallback) {
    // Each piece is appended unchanged, so a quote inside the value is not escaped.
    std::string text(what);
    text += " '";
    text += value;
    text += "' refused: ";
    text += rule;
    text += ". The settings file's [";
    text += section;
    text += "] ";
    text += key;
    text += " is taken as ";
    text += fallback;
    text += ".";
    return text;
}

}  // namespace tessaro
