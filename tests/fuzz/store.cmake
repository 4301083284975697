# The settings store through the application's start and quit over
# generated file contents.
vexlo_add_fuzzer(store RUNS 400 MAX_LEN 4096 WATCH_XML_PARSER
    DICT ${Vexlo_SOURCE_DIR}/tests/fuzz/statetree.dict
    SOURCES
        ${Vexlo_SOURCE_DIR}/tests/fuzz/store_fuzz.cpp
        ${Vexlo_SOURCE_DIR}/tests/fuzz/support/FuzzInput.cpp
    LIBRARIES vexlo_core)
