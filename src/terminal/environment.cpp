/*
 * Collects the raw variables, then borrows the user's character locale just long enough to ask its
 * codeset before looking up the terminal.
 */
#include "terminal/environment.h"

#include <clocale>
#include <cstdlib>
#include <langinfo.h>

#include "terminal/terminfo.h"

ProfileInputs read_environment() {
    ProfileInputs in;
    in.lc_all = std::getenv("LC_ALL");
    in.lc_ctype = std::getenv("LC_CTYPE");
    in.lang = std::getenv("LANG");
    in.term = std::getenv("TERM");
    in.colorterm = std::getenv("COLORTERM");
    in.sty = std::getenv("STY");
    in.tmux = std::getenv("TMUX");
    in.inside_emacs = std::getenv("INSIDE_EMACS");
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    // Copied because the next setlocale call may overwrite the string it returned.
    std::string saved = current ? current : "C";
    in.locale_set = std::setlocale(LC_CTYPE, "") != nullptr;
    // nl_langinfo answers for the locale in force, so this has to precede the restore.
    if (in.locale_set) in.codeset = nl_langinfo(CODESET);
    std::setlocale(LC_CTYPE, saved.c_str());
    // A dumb terminal takes no escape sequences: nothing to look up.
    if (in.term && *in.term && std::string_view(in.term) != "dumb") in.terminfo = read_terminfo(in.term);
    return in;
}
