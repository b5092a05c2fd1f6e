#pragma once

#include <string>

#include "bench/bench.h"

// What the benchmarks of Tamberlo share.

// Integers and strings by turns.
inline standin::Value MixedList(std::size_t size) {
    const standin::Value list = standin::List();
    for (std::size_t i = 0; i < size; ++i)
        list.append(i % 2 ? standin::Value(i) : standin::Value("item " + std::to_string(i)));
    return list;
}
