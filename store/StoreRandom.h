#pragma once

#include <functional>

// The random numbers of the store (box ids, the random palette colour and
// colour scheme), in the range of the C library's rand(): 0 to 32767.
class StoreRandom
{
public:
    static int next();
    // Replaces the generator (tests); an empty function restores it.
    static void setSource(std::function<int()> source);
};
