/*
 * Parses, checks and writes back the three [ola] keys. Each parser accepts only exact decimal text
 * within the key's range. LoadOlaSettings first resets every field to its default. It then keeps a
 * parsed value, or adds a refusal message built from the key's rule and its default.
 */
#include "app/ola_settings.h"

#include <limits>

#include "app/setting_refusal.h"

namespace tessaro {
namespace {

// Decimal digits only, at most `max`.
std::optional<std::uint64_t> ParseUnsigned(std::string_view text, std::uint64_t max) {
    // At most ten digits keeps the value far below the 64-bit limit, so the loop cannot overflow;
    // signs, spaces and empty text are refused.
    if (text.empty() || text.size() > 10) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    // For example, "4294967296" passes the digit checks but exceeds the universe maximum, so it is
    // refused.
    if (value > max) return std::nullopt;
    return value;
}

std::string_view Rule(std::string_view key) {
    if (key == "enabled") return "write 1 (on) or 0 (off)";
    if (key == "universe") return "a universe is a number from 0 to 4294967295";
    // Any key other than the first two gets the port rule.
    return "olad's RPC port is a number from 1 to 65535";
}

}  // namespace

std::optional<bool> ParseOlaEnabled(std::string_view text) {
    if (text == "1") return true;
    if (text == "0") return false;
    return std::nullopt;
}

std::optional<std::uint32_t> ParseOlaUniverse(std::string_view text) {
    const auto value = ParseUnsigned(text, std::numeric_limits<std::uint32_t>::max());
    if (!value) return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

std::optional<std::uint16_t> ParseOlaPort(std::string_view text) {
    const auto value = ParseUnsigned(text, std::numeric_limits<std::uint16_t>::max());
    // Zero fits the range but is refused here, so "0" and "65536" both fail.
    if (!value || *value == 0) return std::nullopt;
    return static_cast<std::uint16_t>(*value);
}

std::string OlaRefusal(std::string_view key, std::string_view value) {
    return "OLA " + std::string(key) + " '" + std::string(value) +
           "' refused: " + std::string(Rule(key)) + ".";
}

std::vector<std::string> LoadOlaSettings(const std::function<std::string(const char*)>& get,
                                         Settings& settings) {
    const Settings defaults;
    std::vector<std::string> refused;
    // A refused value keeps the key's default, so a typing error never switches OLA on.
    auto load = [&](const char* key, auto parse, auto& field, const auto& fallback,
                    const std::string& fallback_text) {
        const std::string text = get(key);
        // Setting the default first means a missing or refused value leaves the field at its
        // default, never at an earlier value.
        field = fallback;
        // A missing key gives no refusal message.
        if (text.empty()) return;
        if (const auto value = parse(text)) {
            field = *value;
        } else {
            refused.push_back(SettingRefused("OLA " + std::string(key), text, Rule(key),
                                             kOlaSection, key, fallback_text));
        }
    };
    load("enabled", ParseOlaEnabled, settings.ola_enabled, defaults.ola_enabled, "0");
    load("universe", ParseOlaUniverse, settings.ola_universe, defaults.ola_universe,
         std::to_string(defaults.ola_universe));
    load("port", ParseOlaPort, settings.ola_port, defaults.ola_port,
         std::to_string(defaults.ola_port));
    return refused;
}

std::vector<std::pair<const char*, std::string>> OlaSettingsLines(const Settings& settings) {
    return {{"enabled", settings.ola_enabled ? "1" : "0"},
            {"universe", std::to_string(settings.ola_universe)},
            {"port", std::to_string(settings.ola_port)}};
}

}  // namespace tessaro
