/*
 * Strips a raw port name with regular expressions in a fixed order: the ALSA address, bracketed
 * client numbers, bracketed direction words, then bare direction words only after the first colon,
 * so the client part stays whole. The list form numbers repeats by a count kept per resulting
 * name.
 */
#include "platform/midi/port_names.h"

#include <map>
#include <regex>

namespace tessaro::platform {

namespace {

bool IsSeparator(char c) {
    return c == ' ' || c == '_' || c == '-' || c == '.' || c == ':';
}

// Leading separators are dropped except a colon, trailing ones including it: " :x-" becomes ":x".
std::string Trim(std::string s) {
    std::size_t begin = 0, end = s.size();
    while (begin < end && IsSeparator(s[begin]) && s[begin] != ':') ++begin;
    while (end > begin && IsSeparator(s[end - 1])) --end;
    return s.substr(begin, end - begin);
}

}  // namespace

std::string ProductNameOf(const std::string& raw) {
    static const std::regex alsa_address(R"( \d+:\d+$)");
    static const std::regex client_number(R"(\s*\[\d+\])");
    static const std::regex direction_in_brackets(
        R"(\s*\((capture|playback|in|out|input|output)\))", std::regex::icase);
    static const std::regex direction_word(
        R"((^|[ _.\-])(capture|playback|in|out|input|output)(?=$|[ _.\-]))", std::regex::icase);

    std::string name = std::regex_replace(raw, alsa_address, "");
    name = std::regex_replace(name, client_number, "");
    name = std::regex_replace(name, direction_in_brackets, "");

    const std::size_t colon = name.find(':');
    // Without a colon the whole name is treated as the port part.
    if (colon == std::string::npos) return Trim(std::regex_replace(name, direction_word, ""));
    const std::string client = name.substr(0, colon);
    const std::string port = Trim(std::regex_replace(name.substr(colon + 1), direction_word, ""));
    // A port part made only of a direction word leaves the client alone: "Synth:in" gives "Synth",
    // while "system:midi_capture_1" gives "system:midi_1".
    return port.empty() ? client : client + ":" + port;
}

std::vector<std::string> ProductNamesOf(const std::vector<std::string>& raw_port_names) {
    std::vector<std::string> names;
    std::map<std::string, int> seen;
    for (const std::string& raw : raw_port_names) {
        std::string name = ProductNameOf(raw);
        // Two raws that both give "Synth" become "Synth" and "Synth #2".
        const int n = ++seen[name];
        if (n > 1) name += " #" + std::to_string(n);
        names.push_back(std::move(name));
    }
    return names;
}

}  // namespace tessaro::platform
