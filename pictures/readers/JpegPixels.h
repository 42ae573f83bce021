// pictures/readers/JpegPixels.h: single pixels of a JPEG block, computed as libjpeg's accurate
// integer inverse DCT computes them.
#pragma once

#include <cstdint>
#include <cstdio>

#include <jpeglib.h>

// Writes pixel (r, c) of one 8 x 8 block to output[r][column + c], for each row r whose bit is
// set in `rows` and each column c whose bit is set in `columns`, and leaves the block's other
// pixels alone (of a block holding a DC term alone, it writes the whole of each row read).
// Returns false, having written nothing, when the block holds so many terms, given how many of
// its pixels are read, that transforming it whole is the faster. Each value is the one
// libjpeg's jpeg_idct_islow (jidctint.c) gives: the same dequantisation, the same fixed-point
// constants, both passes rounded where it rounds them (DESCALE with CONST_BITS and PASS1_BITS),
// and its range limit. The transform separates, so a pixel takes the column pass of its own row
// only, and then one row pass.
//
// `coefficients` is the block in natural order, `quantisation` the component's table in natural
// order, each entry at most 32767 (so that libjpeg's short and int multiplier types agree), and
// `rangeLimit` libjpeg's IDCT_range_limit: its sample_range_limit table plus CENTERJSAMPLE.
// Equal bit for bit to libjpeg's C code where its JLONG is 64 bits wide; where it is 32 bits
// wide (Windows), equal whenever libjpeg's sums fit in them, as they do for every block an
// encoder can make from 8-bit samples.
bool TransformPixels(const JCOEF* coefficients, const std::int32_t* quantisation, const JSAMPLE* rangeLimit,
                     unsigned rows, unsigned columns, JSAMPARRAY output, JDIMENSION column);
