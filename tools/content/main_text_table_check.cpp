// text_table_check <localization folder>: fails (exit 1) when a text table lacks
// a key of the English one; the build runs it whenever a table changes.

#include <cstdio>

#include "tools/content/text_tables.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: text_table_check <localization folder>\n");
        return 2;
    }
    const auto faults = content::CheckTextTables(argv[1]);
    for (const auto& fault : faults)
        std::fprintf(stderr, "text tables: %s\n", fault.c_str());
    return faults.empty() ? 0 : 1;
}
