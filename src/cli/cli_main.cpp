#include "cli_main.h"

#include <CLI/CLI.hpp>

namespace tarvek {

int cli_main(int argc, char** argv) {
    CLI::App app{"Tarvek: environmental factors of population differentiation"};
    app.require_subcommand(1);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }
    return 0;
}

}  // namespace tarvek
