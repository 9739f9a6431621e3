// The C headers, not <cstdio>/<cstdlib>: the program needs nothing from the C++
// library, and musl's compiler wrapper knows only the C include paths.
#include <stdio.h>
#include <stdlib.h>

int main()
{
    // Fully buffered from the start, in the C library's own buffer, so that the whole
    // banner leaves in the one write of the flush below. A single write of a few bytes
    // is atomic on a pipe and on a file opened for appending: banners of runs that share
    // a log or a pipe never interleave. Line buffering, musl's default until its first
    // write finds no terminal, would send the first line alone.
    setvbuf(stdout, nullptr, _IOFBF, BUFSIZ);

    puts("--------------------------------");
    puts("Program By dovrane");
    puts("ZVQ.");
    puts("No.7");

    // A banner that did not reach its reader must not end in success. The flush sends
    // what is buffered, and some file systems (NFS, quotas) report a failed write only
    // when the file is closed, which the C library does at exit without looking.
    const bool flushed = fflush(stdout) == 0 && !ferror(stdout);
    const bool closed = fclose(stdout) == 0;
    return flushed && closed ? EXIT_SUCCESS : EXIT_FAILURE;
}
