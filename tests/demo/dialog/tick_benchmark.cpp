// tick_benchmark.cpp - scenarios of the main dialog (being written).
