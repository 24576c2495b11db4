// make_db_template SCHEMA.sql OUT.bytes: writes a packaged database template from its schema script.
#include <cstdio>
#include <string>

#include "tools/db_template/DbTemplate.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_db_template SCHEMA.sql OUT.bytes\n");
        return 2;
    }
    std::string error;
    if (!vesko::tools::DbTemplate::Build(argv[1], argv[2], &error)) {
        std::fprintf(stderr, "make_db_template: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
