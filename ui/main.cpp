// Program entry. The windows arrive with their own change; for now the
// program only answers --version.
#include <QApplication>
#include <cstdio>
#include <cstring>

#include "platform/Params.h"

int main(int argc, char** argv) {
    std::vector<std::string> params(argv + 1, argv + argc);
    for (const auto& p : params)
        if (p == "--version") {
            std::printf("%s\n", VELMORA_VERSION);
            return 0;
        }
    SetParams(params);
    QApplication app(argc, argv);
    return 0;
}
