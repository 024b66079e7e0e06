#pragma once
// Invented list lines in the fixed columns, and what their reports show.
#include <string>
#include <vector>

struct Sub {
    std::string type, host, flags, desc;

    // type 1-7, host 9-13, flags 15-19, desc from 21, CR LF at the end
    std::string line() const {
        auto pad = [](std::string s, std::size_t n) { return s.resize(n, ' '), s; };
        return pad(type, 7) + " " + pad(host, 5) + " " + pad(flags, 5) + " " + desc + "\r\n";
    }
    std::vector<std::string> report() const {
        std::string t = type;
        t.resize(7, ' ');
        return {"Host: " + host + "  Type: " + t + "  Flags: " + flags, "Desc: " + desc, ""};
    }
};

inline std::string list_of(const std::vector<Sub>& subs) {
    std::string text;
    for (const Sub& s : subs) text += s.line();
    return text;
}

// The n-th invented sub about falconry, from board number n.
inline Sub falconry_sub(int n) {
    std::string host = "HB" + std::string(3 - std::to_string(n).size(), '0') + std::to_string(n);
    return {"ECHO", host, "-L-Q-", "Falconry and hawking, area " + std::to_string(n)};
}

const std::vector<std::string> all_list_files = {"SUBS.1", "SUBS.2", "SUBS.3", "SUBS.4", "SUBS.5", "SUBS.LST"};
