// pictures/readers/JpegErrors.h: how libjpeg's errors come back to the code that called it, for
// the readers, the benchmarks, the tests and the sampled reader's configure-time check. It stands
// alone, so that the check can include it without the rest of the readers.
#pragma once

#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>

// libjpeg reports a fatal error through error_exit, which must not return: this one jumps back
// to the JpegStep that called into the library, which then returns its failure. Warnings (damage
// libjpeg recovers from, such as a file cut short) are passed over, and the data decoded as it
// comes; nothing is printed.
struct JpegErrors {
    jpeg_error_mgr pub;   // first, so that libjpeg's pointer to it points to the whole
    std::jmp_buf step;

    // Makes this the error manager of `cinfo` (a compress or decompress object), before
    // jpeg_create_compress or jpeg_create_decompress.
    template <class Info>
    void Use(Info& cinfo)
    {
        cinfo.err = jpeg_std_error(&pub);
        pub.error_exit = JumpBack;
        pub.emit_message = PassOverWarning;
        pub.output_message = PrintNothing;
    }

private:
    static void JumpBack(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegErrors*>(cinfo->err)->step, 1); }
    static void PassOverWarning(j_common_ptr, int) {}
    static void PrintNothing(j_common_ptr) {}
};

// Runs `work`, which calls into libjpeg, and returns what it returns, or Failed when libjpeg
// gave up (its error_exit jumped back here). The jump skips every frame between, destructors
// included, so only plain C data may live inside `work` while it calls the library.
template <auto Failed, class Work>
decltype(Failed) JpegStep(JpegErrors& errors, Work&& work)
{
    if (setjmp(errors.step))
        return Failed;
    return work();
}
