#pragma once
// For the implementations of FileCalls.h only: the test seam every call
// asks first.
#include <string>

#include "platform/FileCalls.h"

// True (errno set) when the installed faults make this call fail.
bool FileCallRefused(TFileCall call, const std::string& name);
