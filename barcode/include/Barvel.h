/* Barvel: draws a barcode of one of 24 symbologies, as an 8-bit grey BMP file
 * or as one flag byte per pixel column. Plain C ABI; these are the only two
 * symbols the shared library exports. */
#ifndef BARVEL_H
#define BARVEL_H

#include <stdint.h>

#if defined(BARVEL_BUILDING)
#define BARVEL_API __attribute__((visibility("default")))
#else
#define BARVEL_API
#endif

/* Symbology indices run from 0 to BARVEL_SYMBOLOGY_COUNT - 1 (C++: the Symbology enum and the names in BarvelSymbology.h). */
#define BARVEL_SYMBOLOGY_COUNT 24
/* Longest text accepted, in bytes (without the terminating NUL). */
#define BARVEL_MAX_TEXT 255
/* Longest output path accepted, in bytes (without the terminating NUL). */
#define BARVEL_MAX_PATH 255
/* No picture is wider than this many pixels (the widest print row); a wider
 * symbol is refused, never cut. */
#define BARVEL_MAX_WIDTH 8192

#ifdef __cplusplus
extern "C" {
#endif

/* Draws `text` in `symbology` with bars `height` pixels tall and writes the
 * picture to `outputPath` (replacing the file as a whole, or leaving it as it
 * was). Returns -1 when the text cannot be encoded, the arguments are out of
 * range or the file cannot be written; otherwise a value of 0 or more. */
BARVEL_API int32_t Make(const char* text, int32_t symbology, int32_t height, const char* outputPath);

/* Draws the same barcode one pixel high and reports it instead of writing a
 * file: *width receives the picture width (at most BARVEL_MAX_WIDTH) and, when
 * `flags` is not null, flags[0 .. *width - 1] receive 1 for a space column and
 * 0 for a bar column. The third argument is ignored. Returns as Make; nothing
 * is written through the pointers on failure. */
BARVEL_API int32_t FlagMake(const char* text, int32_t symbology, int32_t unused, uint8_t* flags,
                            int32_t* width);

/* Says why Make would refuse the same request: writes the reason (UTF-8 text,
 * cut at a character boundary to fit `size` bytes with its NUL) to `reason`
 * and returns -1; returns 0 and writes "" when Make would draw the barcode
 * (a file that cannot be written is not foreseen). `reason` may be null. */
BARVEL_API int32_t Explain(const char* text, int32_t symbology, int32_t height, char* reason,
                           int32_t size);

#ifdef __cplusplus
}
#endif

#endif /* BARVEL_H */
