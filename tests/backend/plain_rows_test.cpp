#include <gtest/gtest.h>

#include <string>

#include "console/program_text.h"
#include "console/screen.h"
#include "support/console_reset.h"
#include "backend/plain_rows.h"

namespace {

// The console model with a dumb terminal's row writer on its hooks, in ASCII
// look-alikes so that the output reads as the rows.
struct DumbTerminal {
    static inline PlainRows rows;
    static inline Bytes out;
    static inline TerminalLook look;

    DumbTerminal(bool terminal_echoes = false) {
        reset_console_state();
        rows = PlainRows{};
        rows.terminal_echoes = terminal_echoes;
        out.clear();
        look = TerminalLook{};
        look.utf8 = false;
        look.glyph_bytes = ascii_glyph_bytes;
        console_hooks.rows_leaving = [](bool whole) { plain_rows_leaving(rows, look, screen, whole, out); };
    }
    ~DumbTerminal() { reset_console_state(); }
    std::string wait() {
        write_plain_rows(rows, look, screen, out);
        return take();
    }
    // While busy: the rows the program is done with.
    std::string busy() {
        write_finished_plain_rows(rows, look, screen, out);
        return take();
    }
    std::string take() {
        std::string got = out;
        out.clear();
        return got;
    }
};

// Rows as a reader sees them: each written once it stands, again when it
// changes; blank rows never; rows that scroll away are written before they go.
TEST(PlainRows, EachScreenAsItsRows) {
    DumbTerminal t;
    move_cursor(3, 5);
    put_text("third");
    move_cursor(1, 1);
    put_line("first");
    EXPECT_EQ(t.wait(), "first\r\n    third\r\n") << "top to bottom, the blank row 2 left out";
    EXPECT_EQ(t.wait(), "") << "nothing changed";
    move_cursor(3, 11);
    put_text("!");
    EXPECT_EQ(t.wait(), "    third !\r\n") << "a changed row again";
    clear_screen();
    put_line("first");
    EXPECT_EQ(t.wait(), "first\r\n") << "a new screen: the same text is a new row";

    // Thirty lines before a wait: the six that scroll off go out as they go.
    clear_screen();
    std::string want;
    for (int i = 1; i <= 30; ++i) {
        put_line("line " + std::to_string(i));
        want += "line " + std::to_string(i) + "\r\n";
    }
    EXPECT_EQ(t.take() + t.wait(), want);
}

// Line entry's row stays open after its prompt; the entry is echoed there as
// it grows, written again after an edit that is not a growth, and its line
// ends with Enter. A terminal that shows what is typed gets the prompt only.
TEST(PlainRows, TheEntryRowStaysOpen) {
    for (bool terminal_echoes : {false, true}) {
        SCOPED_TRACE(terminal_echoes ? "the terminal echoes" : "the program echoes");
        DumbTerminal t(terminal_echoes);
        put_text("Subject? ");
        show_cursor(CursorShape::underline);
        EXPECT_EQ(t.wait(), "Subject? ");
        show_cursor(CursorShape::hidden);
        put_glyphs("kit");
        show_cursor(CursorShape::underline);
        EXPECT_EQ(t.wait(), terminal_echoes ? "" : "kit");
        show_cursor(CursorShape::hidden);
        cursor_back();
        cursor_back();
        put_glyphs("a");
        show_cursor(CursorShape::underline);
        EXPECT_EQ(t.wait(), terminal_echoes ? "" : "\r\nSubject? kat");
        show_cursor(CursorShape::hidden);
        t.rows.entry_size = 3;  // as the caller sets it from line entry
        echo_line_end();
        clear_screen();
        put_line("Searching");
        EXPECT_EQ(t.take() + t.wait(), terminal_echoes ? "Searching\r\n" : "\r\nSearching\r\n")
            << "the first banner on a line of its own";
    }
}

// The break at line entry: its text after the entry, then the key prompt on
// a line of its own, whoever shows what is typed. Where the terminal does
// (an Emacs buffer), its cursor stands after the entry it showed, and the
// program writes only what follows it there.
TEST(PlainRows, TheBreakAfterTheEntry) {
    struct Case {
        bool terminal_echoes;
        std::string typed;  // before the break, with a wait between
        std::string want;   // after the prompt
    };
    const std::string long_entry(75, 'k');  // on from "Subject? " over the row's end
    const std::string final_prompt = "*Break*\r\nHit any key to return to system\r\n";
    const Case cases[] = {
        {false, "", final_prompt},
        {false, "ki", "ki" + final_prompt},
        {false, long_entry, long_entry.substr(0, 71) + "\r\n" + long_entry.substr(71) + final_prompt},
        {true, "", final_prompt},
        {true, "ki", final_prompt},
        {true, long_entry, final_prompt},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE((k.terminal_echoes ? "the terminal echoes " : "the program echoes ") +
                     std::to_string(k.typed.size()) + " typed");
        DumbTerminal t(k.terminal_echoes);
        move_cursor(3, 1);
        put_text("Subject? ");
        show_cursor(CursorShape::underline);
        EXPECT_EQ(t.wait(), "Subject? ");
        show_cursor(CursorShape::hidden);
        std::string got;
        if (!k.typed.empty()) {
            put_glyphs(k.typed.substr(0, 71));
            t.rows.entry_size = std::min<std::size_t>(k.typed.size(), 71);
            show_cursor(CursorShape::underline);
            got += t.wait();
            show_cursor(CursorShape::hidden);
            put_glyphs(k.typed.substr(std::min<std::size_t>(k.typed.size(), 71)));
            t.rows.entry_size = k.typed.size();
            show_cursor(CursorShape::underline);
            got += t.wait();
            show_cursor(CursorShape::hidden);
        }
        // What the break exit and the end write, as one frame.
        put_text("*Break*");
        put_line("");
        put_text("Hit any key to return to system");
        got += t.wait();
        EXPECT_EQ(got, k.want);
    }
}

// While the program is busy, the rows it is done with go out (the banners of
// a long search, as each file is reached); the cursor's row waits. The
// reader gets the same bytes as from the waits alone, whoever shows what is
// typed.
TEST(PlainRows, RowsDoneWithGoOutWhileBusy) {
    for (bool terminal_echoes : {false, true}) {
        SCOPED_TRACE(terminal_echoes ? "the terminal echoes" : "the program echoes");
        std::string alone, with_busy;
        for (bool busy : {false, true}) {
            DumbTerminal t(terminal_echoes);
            std::string got;
            auto step = [&](const std::string& want_busy) {
                if (!busy) return;
                std::string b = t.busy();
                if (!want_busy.empty()) {
                    EXPECT_EQ(b, want_busy);
                }
                got += b;
            };
            put_text("Subject? ");
            show_cursor(CursorShape::underline);
            got += t.wait();
            show_cursor(CursorShape::hidden);
            step("");  // the entry's row may still grow
            put_glyphs("kite");
            t.rows.entry_size = 4;
            echo_line_end();
            put_text("Searching......SUBS.1");
            step(terminal_echoes ? "" : "kite\r\n");
            put_line("");
            step("Searching......SUBS.1\r\n");
            for (int i = 1; i <= 30; ++i) {
                put_line("Searching......SUBS." + std::to_string(i % 5 + 2));
                step("");
            }
            got += t.take();
            put_text("End of Search");
            show_cursor(CursorShape::underline);
            got += t.wait();
            (busy ? with_busy : alone) = got;
        }
        EXPECT_EQ(with_busy, alone);
    }
}

}  // namespace
