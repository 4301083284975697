# Reply, range-table, entry-list and string-descriptor parsing of the USB
# remote-procedure client, fed from scripted pipes.
add_executable(dreamrpc_reply_fuzz
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/fuzz/dreamrpc_reply_fuzz.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/device/DreamRpc/DreamRpcCore.cpp
    ${CMAKE_CURRENT_SOURCE_DIR}/tests/support/FakeUsb.cpp)
target_include_directories(dreamrpc_reply_fuzz PRIVATE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/tests)
target_compile_options(dreamrpc_reply_fuzz PRIVATE
    -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -Wall -Wextra -Wshadow)
target_link_options(dreamrpc_reply_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
add_dependencies(vexlo_fuzz_all dreamrpc_reply_fuzz)

# New inputs go to a scratch folder in the build tree, never into the seeds.
set(DREAMRPC_FUZZ_WORK ${CMAKE_CURRENT_BINARY_DIR}/fuzz-work/dreamrpc_reply)
file(MAKE_DIRECTORY ${DREAMRPC_FUZZ_WORK})
add_test(NAME fuzz.dreamrpc_reply
    COMMAND dreamrpc_reply_fuzz -runs=20000 -max_len=4096 -seed=1
        ${DREAMRPC_FUZZ_WORK} ${CMAKE_CURRENT_SOURCE_DIR}/tests/fuzz/corpus/dreamrpc_reply)
set_tests_properties(fuzz.dreamrpc_reply PROPERTIES TIMEOUT 120)
