// The redirected output's quick way for texts of glyphs only, against a plain
// byte-by-byte count, on random texts of control bytes and glyphs placed
// around the wrap at column 81 and the fit rule's edge; and batches, which
// must send the same bytes in one piece.
#include <random>

#include "console/program_text.h"
#include "console/redirected_output.h"
#include "console_fixture.h"

namespace {

// The output and column count as plainly as they can be written.
struct PlainOutput {
    Bytes out;
    int col = 1;

    void count(unsigned char b) {
        if (b >= 10 && b <= 13) {
            col = 1;
            return;
        }
        if (col == 81) col = 1;
        col = b == 9 ? ((col - 1) / 8 + 1) * 8 + 1 : col + 1;
    }
    void text(const Bytes& s, bool fit_rule) {
        if (fit_rule && !s.empty() && col > 1 && s.size() > static_cast<size_t>(81 - col)) {
            out += "\r\n";
            col = 1;
        }
        for (char c : s) {
            auto b = static_cast<unsigned char>(c);
            if (b == 0) continue;  // left out, and takes no column
            out += (b == 10 || b == 13) ? Bytes("\r\n") : Bytes(1, c);
            count(b);
        }
    }
    void line(const Bytes& s) {
        text(s, true);
        out += "\r\n";
        col = 1;
    }
};

// Mostly glyphs, so that texts often hold none of the bytes that count
// otherwise; lengths around a row and around the eight-byte steps.
Bytes random_text(std::mt19937& rng) {
    static const Bytes controls("\0\t\n\r\x0b\x0c\x07\x0e\x01\x1a", 10);
    static const std::size_t lengths[] = {0, 1, 2, 7, 8, 9, 15, 16, 17, 40, 59, 79, 80, 81, 160, 161, 170};
    Bytes s(lengths[rng() % std::size(lengths)], 'a');
    for (char& c : s) c = static_cast<char>(32 + rng() % 224);
    if (!s.empty() && rng() % 3 == 0) s[rng() % s.size()] = controls[rng() % controls.size()];
    return s;
}

TEST_F(ConsoleTest, RedirectedGlyphTextsCountLikeThePlainWay) {
    std::mt19937 rng(81);
    output_redirected = true;
    for (int round = 0; round < 200; ++round) {
        reset_program_text();
        standard_output.clear();
        PlainOutput plain;
        for (int call = 0; call < 40; ++call) {
            Bytes s = random_text(rng);
            switch (rng() % 3) {
                case 0: put_text(s), plain.text(s, true); break;
                case 1: put_line(s), plain.line(s); break;
                default: put_prompt(s), plain.text(s, false); break;
            }
        }
        ASSERT_EQ(standard_output, plain.out) << "round " << round;
    }
}

int pieces = 0;
void count_piece(const Bytes& bytes) {
    ++pieces;
    standard_output += bytes;
}

TEST_F(ConsoleTest, RedirectedBatchSendsTheSameBytesInOnePiece) {
    output_redirected = true;
    console_hooks.text_out = count_piece;
    pieces = 0;
    const Bytes texts[] = {Bytes(70, 'a'), "b\tc", Bytes(80, 'd'), "", "e\r\0f"};
    PlainOutput plain;
    {
        OutputBatch batch;
        for (const Bytes& s : texts) put_text(s), plain.text(s, true), put_line(s), plain.line(s);
        EXPECT_EQ(pieces, 0);
    }
    EXPECT_EQ(pieces, 1);
    EXPECT_EQ(standard_output, plain.out);
    put_text("x");
    EXPECT_EQ(pieces, 2);
}

}  // namespace
