# vexlo_add_fuzzer(<name> RUNS <n> MAX_LEN <bytes> SOURCES ... [LIBRARIES ...])
# A libFuzzer target <name>_fuzz with AddressSanitizer and UBSan, and a bounded
# CTest run fuzz.<name> over the seeds in tests/fuzz/corpus/<name>. New inputs
# go to a scratch folder in the build tree, never into the seeds.
function(vexlo_add_fuzzer name)
    cmake_parse_arguments(FUZZ "" "RUNS;MAX_LEN" "SOURCES;LIBRARIES" ${ARGN})
    set(target ${name}_fuzz)
    add_executable(${target} ${FUZZ_SOURCES})
    target_include_directories(${target} PRIVATE ${Vexlo_SOURCE_DIR} ${Vexlo_SOURCE_DIR}/tests)
    target_link_libraries(${target} PRIVATE ${FUZZ_LIBRARIES})
    target_compile_options(${target} PRIVATE
        -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined -Wall -Wextra -Wshadow)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
    add_dependencies(vexlo_fuzz_all ${target})

    set(work ${Vexlo_BINARY_DIR}/fuzz-work/${name})
    file(MAKE_DIRECTORY ${work})
    add_test(NAME fuzz.${name}
        COMMAND ${target} -runs=${FUZZ_RUNS} -max_len=${FUZZ_MAX_LEN} -seed=1
            ${work} ${Vexlo_SOURCE_DIR}/tests/fuzz/corpus/${name})
    set_tests_properties(fuzz.${name} PROPERTIES TIMEOUT 120)
endfunction()

# The project's own code under test, in vexlo_core, carries the fuzzer's
# coverage instrumentation (without it libFuzzer searches blind) and the same
# sanitizers; JUCE, in vexlo_juce, carries neither.
target_compile_options(vexlo_core PRIVATE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined)
target_link_options(vexlo_core INTERFACE -fsanitize=address,undefined)
