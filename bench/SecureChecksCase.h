#pragma once

#include "bench/Cases.h"

// The four conflict checks of one install press in secure mode, against a library of 101
// packages of which 100 are applied, none sharing an offset with another.
BenchCase secure_checks_case(const BenchFolder& folder);
