// Draws the about window's picture (555 x 506) and writes it as a JPEG file:
// a control surface with eight faders, a row of lit and dark buttons and the name.
// Usage: make-about-picture <out.jpg>

#include <cstddef>
#include <cstdio>
#include <vector>

// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

namespace {

// Fixed size of the canvas, also used as the JPEG's width and height; every pixel index in the
// buffer is derived from these two values.
constexpr int kWidth = 555;
constexpr int kHeight = 506;

// The pixel buffer holds 3 bytes (R, G, B) per pixel, row-major with the top row first, which is
// the row order the JPEG writer consumes. It starts zero-filled, which is black.
struct Canvas {
    std::vector<unsigned char> rgb = std::vector<unsigned char>(kWidth * kHeight * 3);
    void Put(int x, int y, int r, int g, int b) {
        // Pixels outside the canvas are dropped without error, so Rect, Disc and Text may overhang
        // the edges. The casts below keep only the low 8 bits of each value, so callers pass
        // values in 0..255.
        if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
        // Pixel (x, y) starts at byte (y * 555 + x) * 3. For example, (2, 1) is at (555 + 2) * 3 =
        // 1671.
        unsigned char* p = &rgb[(y * kWidth + x) * 3];
        p[0] = static_cast<unsigned char>(r);
        p[1] = static_cast<unsigned char>(g);
        p[2] = static_cast<unsigned char>(b);
    }
    // Fills the half-open area [x0, x0 + w) by [y0, y0 + h). A zero or negative width or height
    // draws nothing.
    void Rect(int x0, int y0, int w, int h, int r, int g, int b) {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x) Put(x, y, r, g, b);
    }
    // Plain integer circle test over the bounding square. Radius 14 scans 29 x 29 positions and
    // keeps those with x² + y² <= 196.
    void Disc(int cx, int cy, int radius, int r, int g, int b) {
        for (int y = -radius; y <= radius; ++y)
            for (int x = -radius; x <= radius; ++x)
                if (x * x + y * y <= radius * radius) Put(cx + x, cy + y, r, g, b);
    }
};

// 5 x 7 glyphs for the few letters the picture needs.
const char* Glyph(char c) {
    // Each glyph is 35 characters, read as 7 rows of 5 columns, where '1' is an ink cell. Any
    // character not listed here, including space and lowercase letters, gets the all-blank glyph:
    // it still takes up space but draws nothing.
    switch (c) {
        case 'T':
            return "11111"
                   "00100"
                   "00100"
                   "00100"
                   "00100"
                   "00100"
                   "00100";
        case 'E':
            return "11111"
                   "10000"
                   "10000"
                   "11110"
                   "10000"
                   "10000"
                   "11111";
        case 'S':
            return "01111"
                   "10000"
                   "10000"
                   "01110"
                   "00001"
                   "00001"
                   "11110";
        case 'A':
            return "01110"
                   "10001"
                   "10001"
                   "11111"
                   "10001"
                   "10001"
                   "10001";
        case 'R':
            return "11110"
                   "10001"
                   "10001"
                   "11110"
                   "10100"
                   "10010"
                   "10001";
        case 'O':
            return "01110"
                   "10001"
                   "10001"
                   "10001"
                   "10001"
                   "10001"
                   "01110";
        case 'V':
            return "10001"
                   "10001"
                   "10001"
                   "10001"
                   "10001"
                   "01010"
                   "00100";
        case '2':
            return "01110"
                   "10001"
                   "00001"
                   "00010"
                   "00100"
                   "01000"
                   "11111";
        case '1':
            return "00100"
                   "01100"
                   "00100"
                   "00100"
                   "00100"
                   "00100"
                   "01110";
        case '.':
            return "00000"
                   "00000"
                   "00000"
                   "00000"
                   "00000"
                   "01100"
                   "01100";
        default:
            return "00000"
                   "00000"
                   "00000"
                   "00000"
                   "00000"
                   "00000"
                   "00000";
    }
}

// Each character advances 6 cells (5 columns plus one blank column), scaled. For "TESSARO" at
// scale 10 starting at x = 60, the last glyph starts at 60 + 6 * 60 = 420 and ends at 470, and the
// text spans y = 40 to 110.
void Text(Canvas& canvas, const char* text, int x, int y, int scale, int r, int g, int b) {
    for (; *text; ++text, x += 6 * scale) {
        const char* glyph = Glyph(*text);
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (glyph[row * 5 + col] == '1')
                    canvas.Rect(x + col * scale, y + row * scale, scale, scale, r, g, b);
    }
}

void Draw(Canvas& canvas) {
    // Vertical gradient: each channel grows with y at its own rate. Row 0 is (18, 20, 34) and row
    // 505 is (18 + 25, 20 + 36, 34 + 63) = (43, 56, 97), using integer division.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) canvas.Put(x, y, 18 + y / 20, 20 + y / 14, 34 + y / 8);
    Text(canvas, "TESSARO", 60, 40, 10, 240, 200, 80);
    // At scale 4 each character advances 24 px, so "V2.1" runs from x = 395 to 487 and from y =
    // 118 to 146, just above the panel that starts at y = 150.
    Text(canvas, "V2.1", 395, 118, 4, 200, 200, 220);
    canvas.Rect(40, 150, 475, 320, 44, 46, 56);
    // Fader levels on a 0..127 scale, mapped onto the 200 px slot below.
    const int levels[8] = {90, 30, 127, 64, 10, 110, 75, 50};
    for (int i = 0; i < 8; ++i) {
        // Fader centres sit 57 px apart, from x = 75 to x = 474, inside the panel's x range of
        // 40..515.
        const int x = 75 + i * 57;
        canvas.Rect(x - 3, 180, 6, 200, 15, 15, 18);
        // Level 127 puts the knob centre at the slot top (180), and level 0 at the slot bottom
        // (380). Integer division truncates: level 64 gives 380 - 12800 / 127 = 380 - 100 = 280.
        const int knob = 380 - levels[i] * 200 / 127;
        // The knob cap is 32 x 16 centred on the knob position, and the next line draws a 2 px
        // orange line across its middle.
        canvas.Rect(x - 16, knob - 8, 32, 16, 200, 200, 205);
        canvas.Rect(x - 16, knob - 1, 32, 2, 240, 120, 40);
        // Buttons 1, 4 and 7 are dark and the other five are lit.
        const bool lit = (i % 3) != 1;
        // Radius 14 at y = 425 covers y = 411..439, inside the panel, which ends at y = 470.
        canvas.Disc(x, 425, 14, lit ? 250 : 70, lit ? 170 : 60, lit ? 40 : 60);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Exactly one argument is required. A usage error returns 2, and a file that cannot be opened
    // returns 1.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <out.jpg>\n", argv[0]);
        return 2;
    }
    Canvas canvas;
    Draw(canvas);
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) {
        std::perror(argv[1]);
        return 1;
    }
    jpeg_compress_struct info{};
    jpeg_error_mgr errors{};
    // libjpeg's standard error manager reports a fatal compression error and ends the process, so
    // no call below needs its own error check.
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, out);
    info.image_width = kWidth;
    info.image_height = kHeight;
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // jpeg_set_defaults picks its defaults from in_color_space and input_components, so both must
    // be set before this call.
    jpeg_set_defaults(&info);
    // Quality 88. TRUE limits the quantization tables to baseline-compatible values.
    jpeg_set_quality(&info, 88, TRUE);
    jpeg_start_compress(&info, TRUE);
    // jpeg_write_scanlines advances next_scanline, so each pass hands over the next row starting
    // at byte y * 555 * 3.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = &canvas.rgb[info.next_scanline * kWidth * 3];
        jpeg_write_scanlines(&info, &row, 1);
    }
    // Finishing flushes the rest of the compressed data into the file; it must come before destroy
    // and fclose.
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::fclose(out);
    return 0;
}
