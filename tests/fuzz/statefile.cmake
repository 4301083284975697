# Project files through the application's load: the nesting check, the
# parse, the shape and number checks, the ranges and the mode dumps.
vexlo_add_fuzzer(statefile RUNS 2500 MAX_LEN 4096 WATCH_XML_PARSER
    DICT ${Vexlo_SOURCE_DIR}/tests/fuzz/statetree.dict
    SOURCES
        ${Vexlo_SOURCE_DIR}/tests/fuzz/statefile_fuzz.cpp
        ${Vexlo_SOURCE_DIR}/tests/fuzz/support/FuzzInput.cpp
        ${Vexlo_SOURCE_DIR}/tests/support/StateTreeFixture.cpp
    LIBRARIES vexlo_core)
