#include "flow/title.h"

#include <cstdint>

#include "console/keyboard.h"
#include "console/program_text.h"
#include "console/screen.h"
#include "console/sound/tone_player.h"
#include "flow/screen_texts.h"

namespace {

struct Tone {
    std::int16_t frequency_hz;
    float duration;
};

constexpr Tone start_up_tune[] = {
    {1000, 3}, {5002, 2}, {3003, 3}, {2004, 2}, {4005, 3}, {5006, 2}, {6000, 10},
};

const Bytes border_char(1, static_cast<char>(236));

// Each border cell is a one-character line; the line end never scrolls
// because the lowest row written is 23. The corners are written twice.
void draw_border() {
    for (float c = 1; c <= 80; ++c) {
        move_cursor(1, static_cast<int>(c));
        put_line(border_char);
        move_cursor(23, static_cast<int>(c));
        put_line(border_char);
    }
    for (float r = 1; r <= 23; ++r) {
        move_cursor(static_cast<int>(r), 1);
        put_line(border_char);
        move_cursor(static_cast<int>(r), 80);
        put_line(border_char);
    }
}

}  // namespace

void show_title_screen() {
    set_colour(20, 1);
    clear_screen();
    move_cursor(5, 30);
    put_line("K  E  S  T  R  E  L");
    set_colour(9, 1);
    move_cursor(12, 18);
    put_line(Bytes(credit_line));
    set_colour(14, 1);
    draw_border();
    for (const Tone& tone : start_up_tune) play_tone(tone.frequency_hz, tone.duration);
    // The last two tones still sound while the rest is written.
    move_cursor(16, 6);
    put_line("Make sure that this program is in your NETWORK dir you wish to search.");
    set_colour(2, 1);
    move_cursor(20, 25);
    put_line("Hit almost any key to continue");
    wait_any_key(false);
}
