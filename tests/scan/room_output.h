#pragma once
// An output that offers room to write in place, as standard output does:
// text kept in the room joins the output before anything else does, when
// the room is asked for again, and when the test takes it. The room's size
// is the test's: small enough that reports run into its end.
#include <cstddef>

#include "console/bytes.h"
#include "console/console_hooks.h"

template <std::size_t size>
struct RoomOutput {
    static inline Bytes text;
    static inline char room[size];

    static void take_room() {
        if (console_hooks.text_end == room + size) text.append(room, console_hooks.text_at - room);
        console_hooks.text_at = console_hooks.text_end = nullptr;
    }
    static char* offer_room(std::size_t) {
        take_room();
        console_hooks.text_at = room;
        console_hooks.text_end = room + size;
        return room;
    }
    static void keep_room(std::size_t kept) { console_hooks.text_at += kept; }
    static void capture(const Bytes& bytes) {
        take_room();
        text += bytes;
    }
    // The hooks, with or without the room.
    static void use(bool in_place) {
        console_hooks.text_out = capture;
        console_hooks.text_room = in_place ? offer_room : nullptr;
        console_hooks.text_kept = in_place ? keep_room : nullptr;
    }
};
