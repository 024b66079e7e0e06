#pragma once
// An invented network directory for whole-program runs, and the texts the
// program shows for it.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "flow/list_fixtures.h"
#include "support/pty_run.h"
#include "support/temp_dir.h"

namespace e2e {

const std::string title_text = "K  E  S  T  R  E  L";
const std::string notice = "Make sure that this program is in your NETWORK dir you wish to search.";
const std::string title_prompt = "Hit almost any key to continue";
const std::string subject_prompt = "What SUBJECT do you wish to search for (Enter to Quit)? ";
const std::string pause_line = "              Hit any key to continue - CTRL + Break to Exit";
const std::string end_prompt = "                         Hit almost any key to continue";
const std::string final_prompt = "Hit any key to return to system";
const std::string thanks = "Thanks for using KESTREL!";

// A run of the program in the directory, with the harness's defaults.
inline PtyOptions in_dir(const TempDir& dir) {
    PtyOptions opt;
    opt.cwd = dir.path;
    return opt;
}

inline std::string banner(const std::string& name) { return "Searching......" + name; }

// The rows from the last banner on: the end-of-search report.
inline std::vector<std::string> last_banner_and_end(const std::string& subject) {
    return {banner("SUBS.LST"), "", "End of Search for: " + subject, "", end_prompt};
}

// The regular list files in the directory, by name, with their bytes.
inline std::map<std::string, std::string> list_files(const TempDir& dir) {
    std::map<std::string, std::string> files;
    for (const std::string& name : all_list_files)
        if (std::filesystem::is_regular_file(dir.file(name))) files[name] = dir.read(name);
    return files;
}

// The n-th invented sub about kites.
inline Sub kite_sub(int n) {
    return {"ECHO", "KT00" + std::to_string(n), "A--P-", "Kites and kite flying, field " + std::to_string(n)};
}

// A sub found in capitals by a subject in small letters.
const Sub shouting_kite = {"NET", "KT900", "-R---", "KITE BUILDERS' WORKSHOP"};

// Four kite subs in SUBS.1 and three in SUBS.2 (the seventh report, in SUBS.2,
// brings the page pause), nothing in SUBS.3, SUBS.4 empty, one in SUBS.5, and
// lines that must not be reported: a decoy whose column 21 is a space, a line
// too short to have a 21st character, and subs about other things.
inline void write_kite_network(const TempDir& dir) {
    const Sub decoy = {"ECHO", "KT800", "-----", " kite decoy: column 21 is a space"};
    const Sub chess = {"ECHO", "CH001", "A----", "Correspondence chess"};
    const Sub radio = {"LOCAL", "HR002", "--P--", "Ham radio swap meet"};
    dir.write("SUBS.1", list_of({kite_sub(1), decoy, kite_sub(2), chess, kite_sub(3), kite_sub(4)}) +
                            "KITE KITE KITE KITE\r\n");
    dir.write("SUBS.2", list_of({kite_sub(5), kite_sub(6), radio, kite_sub(7)}));
    dir.write("SUBS.3", list_of({chess, radio}));
    dir.write("SUBS.4", "");
    dir.write("SUBS.5", list_of({radio, shouting_kite}));
    dir.write("SUBS.LST", list_of({chess}));
}

// What the search for "kite" writes up to the page pause, row by row: the
// banner, four reports, the next banner, three reports, the pause line.
inline std::vector<std::string> kite_first_page() {
    std::vector<std::string> rows = {banner("SUBS.1")};
    for (int n = 1; n <= 7; ++n) {
        if (n == 5) rows.push_back(banner("SUBS.2"));
        for (const std::string& row : kite_sub(n).report()) rows.push_back(row);
    }
    rows.push_back(pause_line);
    return rows;
}

// After the pause: a fresh page headed by the banner of SUBS.2, where the
// seventh report was found, the remaining banners, the last report and the
// end-of-search report.
inline std::vector<std::string> kite_second_page() {
    std::vector<std::string> rows = {banner("SUBS.2"), banner("SUBS.3"), banner("SUBS.4"), banner("SUBS.5")};
    for (const std::string& row : shouting_kite.report()) rows.push_back(row);
    for (const std::string& row : last_banner_and_end("kite")) rows.push_back(row);
    return rows;
}

}  // namespace e2e
