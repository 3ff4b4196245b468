// Shared by the fuzz targets.
#pragma once

// Kept out of the fuzzer's coverage, so that checking does not steer it.
#define NOT_STEERING __attribute__((no_sanitize("coverage")))
