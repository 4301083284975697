# The jingle name rules: which names are refused and where the others lead.
vexlo_add_fuzzer(jinglename RUNS 200000 MAX_LEN 300
    SOURCES ${Vexlo_SOURCE_DIR}/tests/fuzz/jinglename_fuzz.cpp
    LIBRARIES vexlo_core)
