# The reply parser's message-thread step fed with arbitrary messages. The core
# library of this tree is built with the same sanitizers so the parser and the
# converters it calls are checked too.
target_compile_options(vexlo_core PRIVATE -fsanitize=address,undefined -fno-sanitize-recover=undefined)
target_link_options(vexlo_core INTERFACE -fsanitize=address,undefined)

add_executable(replyparser_fuzz
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/fuzz/replyparser_fuzz.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/support/StateTreeFixture.cpp)
target_include_directories(replyparser_fuzz PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/tests)
target_link_libraries(replyparser_fuzz PRIVATE vexlo_core)
target_compile_options(replyparser_fuzz PRIVATE
    -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -Wall -Wextra -Wshadow)
target_link_options(replyparser_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
add_dependencies(vexlo_fuzz_all replyparser_fuzz)

# New inputs go to a scratch folder in the build tree, never into the seeds.
set(REPLYPARSER_FUZZ_WORK ${CMAKE_CURRENT_BINARY_DIR}/fuzz-work/replyparser)
file(MAKE_DIRECTORY ${REPLYPARSER_FUZZ_WORK})
add_test(NAME fuzz.replyparser
    COMMAND replyparser_fuzz -runs=200000 -max_len=256 -seed=1
        ${REPLYPARSER_FUZZ_WORK} ${CMAKE_CURRENT_SOURCE_DIR}/tests/fuzz/corpus/replyparser)
set_tests_properties(fuzz.replyparser PROPERTIES TIMEOUT 120)
