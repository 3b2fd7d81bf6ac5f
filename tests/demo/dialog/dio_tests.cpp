// dio_tests.cpp - scenarios of the main dialog (being written).
