# The reply parser's message-thread step fed with arbitrary messages. The core
# library of this tree is built with the same sanitizers so the parser and the
# converters it calls are checked too.
target_compile_options(vexlo_core PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=undefined)
target_link_options(vexlo_core INTERFACE -fsanitize=address,undefined)

vexlo_add_fuzzer(replyparser RUNS 200000 MAX_LEN 256
    SOURCES
        ${Vexlo_SOURCE_DIR}/tests/fuzz/replyparser_fuzz.cpp
        ${Vexlo_SOURCE_DIR}/tests/support/StateTreeFixture.cpp
    LIBRARIES vexlo_core)
