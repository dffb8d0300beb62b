#pragma once
// The program's start sequence, from the single-instance claim to the end of the loop.
namespace velamo {

// Whether the first argument asks for a hidden start: exactly "-hd", byte for byte.
bool isHiddenStart(int argc, const char* const* argv);

// Runs the program; the result is the process's exit code.
int runVelamo(int argc, char** argv);

} // namespace velamo
