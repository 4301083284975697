# The reply parser's message-thread step fed with arbitrary messages.
vexlo_add_fuzzer(replyparser RUNS 200000 MAX_LEN 256
    SOURCES
        ${Vexlo_SOURCE_DIR}/tests/fuzz/replyparser_fuzz.cpp
        ${Vexlo_SOURCE_DIR}/tests/support/StateTreeFixture.cpp
    LIBRARIES vexlo_core)
