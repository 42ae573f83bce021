// pictures/readers/JpegModules.h: the members of libjpeg-turbo's private decoder modules that
// the sampled JPEG reader calls.
#pragma once

#include <cstdio>

#include <jpeglib.h>

// libjpeg-turbo declares its decoder modules in jpegint.h, which is not part of its interface:
// Debian installs it with libjpeg-turbo 2.1 but no longer with 3.x. So the reader declares what
// it uses itself: the members that lead the entropy decoder's and the inverse DCT's structures,
// in this order, in every release from 2.0 to 3.1 (3.x appends its lossless, 12-bit and SIMD
// members after them). The reader reaches these structures only through the pointers in
// jpeg_decompress_struct and never allocates or copies one, so the members that follow do not
// matter. The configure-time check confirms the layout against the installed library; another
// library fails it here, at compile time.
#if !defined(LIBJPEG_TURBO_VERSION_NUMBER) || LIBJPEG_TURBO_VERSION_NUMBER < 2000000 ||                                \
    LIBJPEG_TURBO_VERSION_NUMBER >= 4000000
#error "the sampled JPEG reader knows the decoder modules of libjpeg-turbo 2.x and 3.x only"
#endif

extern "C" {

typedef void (*inverse_DCT_method_ptr)(j_decompress_ptr cinfo, jpeg_component_info* compptr, JCOEFPTR coef_block,
                                       JSAMPARRAY output_buf, JDIMENSION output_col);

struct jpeg_entropy_decoder {
    void (*start_pass)(j_decompress_ptr cinfo);
    boolean (*decode_mcu)(j_decompress_ptr cinfo, JBLOCKROW* MCU_data);
};

struct jpeg_inverse_dct {
    void (*start_pass)(j_decompress_ptr cinfo);
    inverse_DCT_method_ptr inverse_DCT[MAX_COMPONENTS];
};

}   // extern "C"
