#include "cli/cli_main.h"

int main(int argc, char** argv) {
    return tarvek::cli_main(argc, argv);
}
