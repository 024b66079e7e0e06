// read_line: the PC line entry. The entry is echoed on the screen from its
// first position with put_glyphs; every change rewrites it from the first
// changed byte and walks the cursor back with cursor_back, so the echo follows
// wrapping and scrolling without knowing where the entry started.
#include "console/line_entry.h"

#include <algorithm>

#include "console/break_key.h"
#include "console/failure.h"
#include "console/pc_key.h"
#include "console/line_entry_keys.h"
#include "console/program_text.h"
#include "console/screen.h"
#include "console/type_ahead.h"

namespace {

constexpr size_t entry_limit = 255;
constexpr size_t group_limit = 16;

Bytes entry;          // the entry, exactly as the screen shows it
size_t cursor = 0;    // the cursor index, where the screen cursor stands
bool insert_mode = false;

bool word_byte(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Moves the screen cursor over the unchanged echo; forward by writing the same
// bytes again, which is what makes wrapping and scrolling come out right.
void walk_to(size_t index) {
    if (index > cursor) put_glyphs(entry.substr(cursor, index - cursor));
    for (size_t i = index; i < cursor; ++i) cursor_back();
    cursor = index;
}

// The cursor is never left in the pending column: the byte under it (or a
// space past the end) goes to column 1 of the next row and the cursor onto it.
void settle() {
    if (screen.col != pending_col) return;
    put_glyphs(Bytes(1, cursor < entry.size() ? entry[cursor] : ' '));
    cursor_back();
}

void move_to(size_t index) {
    walk_to(index);
    settle();
}

void show(const Bytes& next, size_t next_cursor) {
    auto [old_end, new_end] = std::mismatch(entry.begin(), entry.end(), next.begin(), next.end());
    size_t first = static_cast<size_t>(old_end - entry.begin());
    if (old_end != entry.end() || new_end != next.end()) {
        walk_to(first);
        Bytes tail = next.substr(first);
        if (entry.size() > next.size()) tail.append(entry.size() - next.size(), ' ');
        put_glyphs(tail);
        entry = next;
        cursor = first + tail.size();
    }
    move_to(next_cursor);
}

// A group of typed bytes goes in whole or, past the limit, not at all.
void type_group(const Bytes& group) {
    Bytes next = entry;
    if (insert_mode) next.insert(cursor, group);
    else next.replace(cursor, std::min(group.size(), entry.size() - cursor), group);
    if (next.size() > entry_limit) return sound_bell();
    show(next, cursor + group.size());
}

void erase(size_t at, size_t count, size_t next_cursor) {
    Bytes next = entry;
    next.erase(at, count);
    show(next, next_cursor);
}

size_t word_start_before(size_t i) {
    while (i > 0 && !word_byte(entry[i - 1])) --i;
    while (i > 0 && word_byte(entry[i - 1])) --i;
    return i;
}

size_t next_word_start(size_t i) {
    while (i < entry.size() && word_byte(entry[i])) ++i;
    while (i < entry.size() && !word_byte(entry[i])) ++i;
    return i;
}

// Acts on one key other than a typed byte; true when the entry is done.
bool act(EntryAction action) {
    using A = EntryAction;
    if (ends_insert_mode(action)) insert_mode = false;
    switch (action) {
        case A::enter:
            echo_line_end();
            return true;
        case A::backspace:
            if (cursor > 0) erase(cursor - 1, 1, cursor - 1);
            else if (!entry.empty()) erase(0, 1, 0);
            break;
        case A::break_exit:
            move_to(entry.size());
            throw BreakKey{};
        case A::del:
            if (cursor < entry.size()) erase(cursor, 1, cursor);
            break;
        case A::erase_all: show({}, 0); break;
        case A::erase_to_end: erase(cursor, entry.size() - cursor, cursor); break;
        case A::home: move_to(0); break;
        case A::end: move_to(entry.size()); break;
        case A::left:
            if (cursor > 0) move_to(cursor - 1);
            break;
        case A::right:
            if (cursor < entry.size()) move_to(cursor + 1);
            else if (entry.size() < entry_limit) show(entry + ' ', cursor + 1);
            else sound_bell();
            break;
        case A::word_left: move_to(word_start_before(cursor)); break;
        case A::word_right: move_to(next_word_start(cursor)); break;
        case A::insert: insert_mode = !insert_mode; break;
        case A::tab: type_group(Bytes(8 - cursor % 8, ' ')); break;
        case A::key_line: toggle_key_line(); break;
        case A::bell: sound_bell(); break;
        case A::type:
        case A::line_feed:
        case A::nothing: break;
    }
    return false;
}

}  // namespace

const Bytes& line_entry_text() { return entry; }
std::size_t line_entry_cursor() { return cursor; }

Bytes read_line(const Bytes& prompt) {
    put_prompt(prompt);
    if (screen.col == pending_col) {
        put_glyphs(" ");
        cursor_back();
    }
    entry.clear();
    cursor = 0;
    insert_mode = false;

    // Bytes typed ahead go in together, up to 16 at a time; the group also
    // closes at any other key and whenever the type-ahead runs dry.
    Bytes group;
    for (;;) {
        if (!key_waiting()) {
            if (!group.empty()) type_group(group), group.clear();
            show_cursor(insert_mode ? CursorShape::half_block : CursorShape::underline);
            bool came = await_key();
            show_cursor(CursorShape::hidden);
            if (!came) raise_failure(62);
        }
        PcKey key = take_key();
        EntryAction action = entry_action(key);
        if (action == EntryAction::type) {
            group += static_cast<char>(key.code);
            if (group.size() == group_limit) type_group(group), group.clear();
            continue;
        }
        if (!group.empty()) type_group(group), group.clear();
        if (act(action)) return entry;
    }
}
