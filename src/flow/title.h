#pragma once
// The bordered title screen with its start-up tune; returns after the user's
// key, with colours 2 on 1 in effect.

void show_title_screen();
