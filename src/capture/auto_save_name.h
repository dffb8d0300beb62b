#pragma once
// Automatic file names: 11 characters drawn from fileNameChars by the program's one random
// generator, which starts from the same state every run, so the candidates always come in
// the same order.
#include "settings/settings.h"

#include <QString>

#include <array>
#include <cstdint>

namespace velamo {

// Digits, then the letters in keyboard-row order (with i after l).
inline constexpr std::array<char, 36> fileNameChars = {
    '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', 'q', 'w', 'e', 'r', 't', 'y', 'u', 'o',
    'p', 'a', 's', 'd', 'f', 'g', 'h', 'j', 'k', 'l', 'i', 'z', 'x', 'c', 'v', 'b', 'n', 'm'};

inline constexpr int kAutoSaveNameLength = 11;

// Linear congruential generator: state = state * 134775813 + 1 (mod 2^32); a draw below n
// takes the upper 32 bits of n * state.
class RandomGenerator {
  public:
    explicit RandomGenerator(std::uint32_t state = 0) : state_(state) {}
    // An index in 0..range-1 (range > 0).
    int next(int range);
    std::uint32_t state() const { return state_; }

  private:
    std::uint32_t state_;
};

// 11 characters of fileNameChars, each from a fresh draw.
QString drawAutoSaveName(RandomGenerator& random);

// folder + '/' + a fresh name + the format's extension (save_format.h), drawn until no file
// of that path exists (a folder of that name does not count). The caller still creates the
// file exclusively: the name may be taken before it gets there.
QString MakeAutoSaveName(const QString& folder, AutoSaveFormat format, RandomGenerator& random);

} // namespace velamo
