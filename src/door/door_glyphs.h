#pragma once
// The bytes a bulletin-board terminal takes for the PC's glyphs: code page
// 437 as it stands, but for the codes it would act on (NUL to 31 and DEL),
// which go out as their look-alikes.

extern const char* const door_glyph_bytes;
