# The settings store opened over arbitrary file contents.
vexlo_add_fuzzer(store RUNS 5000 MAX_LEN 4096
    SOURCES
        ${Vexlo_SOURCE_DIR}/tests/fuzz/store_fuzz.cpp
        ${Vexlo_SOURCE_DIR}/tests/support/StateTreeFixture.cpp
    LIBRARIES vexlo_core)
