#pragma once
// A function compiled for several instruction sets, the best one picked as the program
// loads. Not under the thread sanitizer: the picker runs before the sanitizer is set up, and
// its instrumented code crashes the program before main.
#if defined(__SANITIZE_THREAD__)
#define VELAMO_CPU_VERSIONS(...)
#else
#define VELAMO_CPU_VERSIONS(...) __attribute__((target_clones(__VA_ARGS__)))
#endif
