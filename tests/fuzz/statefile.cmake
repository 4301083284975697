# Project files: the nesting check, the parse and the shape check of a load.
vexlo_add_fuzzer(statefile RUNS 20000 MAX_LEN 4096
    SOURCES
        ${Vexlo_SOURCE_DIR}/tests/fuzz/statefile_fuzz.cpp
        ${Vexlo_SOURCE_DIR}/tests/support/StateTreeFixture.cpp
    LIBRARIES vexlo_core)
