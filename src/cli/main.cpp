/*
 * Calls limit_spinning_threads() before cli_main(), whose result becomes the exit code.
 */
#include "cli/cli_main.h"
#include "run/threads.h"

int main(int argc, char** argv) {
    tarvek::limit_spinning_threads(argv);
    return tarvek::cli_main(argc, argv);
}
