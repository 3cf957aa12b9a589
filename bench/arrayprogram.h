// The program of the variable benchmarks: `struct entry arr[1000]`, 8 members each, every
// value set, compiled with arm-none-eabi-gcc into a folder of the run, and where nm puts
// `arr`.
#pragma once

#include <windows.h>

#include <filesystem>
#include <string>

namespace qelbench {

constexpr int kArrayEntries = 1000;

// The program, compiled into `folder`; "" with the reason when it cannot be.
std::string ArrayProgram(const std::filesystem::path &folder, std::string &failure);

// The address of arr in `program`, as gdb's print &arr gives it; 0 when not found.
DWORD ArrayAddress(const std::string &program, const std::filesystem::path &folder);

} // namespace qelbench
