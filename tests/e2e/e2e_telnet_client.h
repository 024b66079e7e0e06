#pragma once
// A caller at a real telnet client in tmux, for the runs that reach the
// program through one: the title's key, a search for "kite", the pages, an
// arrow at the end of the search, Enter at the empty prompt.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "e2e_network.h"
#include "e2e_screen.h"
#include "support/tmux_run.h"

namespace e2e {

// Types the search and the way out as the caller would, up to the closing
// screen. At the first page pause the page is the local screen's: the first
// banner scrolled off by the pause line, everything else row by row. A
// failure ends it early (callers check HasFatalFailure). border: the
// title's border is checked too, whole (a UTF-8 caller's).
inline void search_kite_through_telnet(TmuxRun& tmux, bool border = false) {
    ASSERT_TRUE(tmux.wait_for_text(title_prompt)) << tmux.screen().text();
    EXPECT_TRUE(tmux.screen().shows(title_text));
    if (border) {
        EXPECT_TRUE(border_complete(tmux.screen())) << tmux.screen().text();
        std::printf("The caller's title screen, through telnet in tmux:\n%s\n", tmux.screen().text().c_str());
    }
    tmux.send_text(" ");
    ASSERT_TRUE(tmux.wait_for_text(subject_prompt)) << tmux.screen().text();
    // The client sends each key at once and shows only what the program
    // draws: typed keys appear once, where line entry puts them.
    tmux.send_text("kite");
    ASSERT_TRUE(tmux.wait_for_text(subject_prompt + "kite")) << tmux.screen().text();
    tmux.send_key("Enter");
    ASSERT_TRUE(tmux.wait_for_text(pause_line)) << tmux.screen().text();
    const VtermScreen& s = tmux.screen();
    const std::vector<std::string> page = kite_first_page();
    for (std::size_t i = 1; i < page.size(); ++i)
        EXPECT_EQ(s.row_text(static_cast<int>(i)).rfind(page[i], 0), 0u) << i << "\n" << s.text();
    std::printf("The caller's screen at the page pause, through telnet in tmux:\n%s\n", s.text().c_str());
    tmux.send_text(" ");
    ASSERT_TRUE(tmux.wait_for_text("End of Search for: kite")) << tmux.screen().text();
    // An arrow key, as the client sends it, is one key: it answers the
    // prompt, and no piece of its sequence is left for the subject.
    tmux.send_key("Left");
    ASSERT_TRUE(tmux.wait_for_text(subject_prompt)) << tmux.screen().text();
    tmux.send_key("Enter");
    ASSERT_TRUE(tmux.wait_for_text(thanks)) << tmux.screen().text();
}

}  // namespace e2e
