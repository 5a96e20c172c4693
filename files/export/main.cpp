// ql530-export: QL785 data files as CSV or JSON.

#include <iostream>
#include <string>
#include <vector>

#include "base/version.h"
#include "files/export/export_tool.h"

int main(int argc, char** argv) {
    if (AsksForVersion(argc, argv)) {
        return AnswerVersion("ql530-export", kExportSomeFailed);
    }
    // Dropping the program name puts a leading --record at args[0], where RunExport looks for it.
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Help must be the sole argument; beside a file name, Parse refuses it.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        std::cout << ExportUsage();
        return 0;
    }
    return RunExport(args, std::cout, std::cerr);
}
