// The C headers, not <cstdio>/<cstdlib>: the program needs nothing from the C++
// library, and musl's compiler wrapper knows only the C include paths.
#include <stdio.h>
#include <stdlib.h>

int main()
{
    puts("--------------------------------");
    puts("Program By dovrane");
    puts("ZVQ.");
    puts("No.7");

    // A banner that did not reach its reader must not end in success. The flush
    // sends what is still buffered, so it adds no write of its own.
    if (fflush(stdout) != 0 || ferror(stdout)) {
        return EXIT_FAILURE;
    }
    return EXIT_SUCCESS;
}
