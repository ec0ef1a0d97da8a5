#pragma once
// The program's command-line parameters, without the program name.
#include <string>
#include <vector>

void SetParams(std::vector<std::string> params);  // main() calls it once with argv[1..]
int ParamCount();
const std::string& ParamStr(int index);            // 1-based, as ParamCount counts
