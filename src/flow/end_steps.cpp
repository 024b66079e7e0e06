#include "flow/end_steps.h"

#include "console/console_hooks.h"
#include "console/failure.h"
#include "console/program_text.h"
#include "console/type_ahead.h"
#include "console/keyboard.h"
#include "console/screen.h"
#include "console/sound/tone_player.h"
#include "flow/error_trap.h"
#include "flow/end_fatal_report.h"
#include "flow/file_channel.h"

namespace {

constexpr int final_prompt_pause_ms = 500;

void ask_for_final_key() {
    line_end();
    put_text("Hit any key to return to system");
    if (console_hooks.present) console_hooks.present();
    if (console_hooks.pause_ms) console_hooks.pause_ms(final_prompt_pause_ms);
    // Keys typed before the prompt could be read do not answer it.
    discard_type_ahead();
    wait_raw_key();
    line_end();
}

}  // namespace

void end_program(EndKind kind) {
    close_list_file();
    stop_player();
    try {
        end_key_line();
        bool abnormal = kind == EndKind::fatal_report || kind == EndKind::break_exit;
        if (abnormal && !input_redirected && !output_redirected) ask_for_final_key();
    } catch (const Failure&) {
        // Already ending: nothing is left to report it to.
    } catch (const ProgramEnd&) {
    }
    try {
        if (console_hooks.present) console_hooks.present();
    } catch (const Failure& failure) {
        // Standard output failed on the last of the text: the report follows.
        try {
            write_fatal_report(failure, 0, static_cast<std::uint16_t>(Step::ending));
        } catch (const ProgramEnd&) {
        }
    } catch (const ProgramEnd&) {
        // The reader has gone.
    }
}
