# Reply, range-table, entry-list and string-descriptor parsing of the USB
# remote-procedure client, fed from scripted pipes.
vexlo_add_fuzzer(dreamrpc_reply RUNS 20000 MAX_LEN 4096
    SOURCES
        ${Vexlo_SOURCE_DIR}/tests/fuzz/dreamrpc_reply_fuzz.cpp
        ${Vexlo_SOURCE_DIR}/device/DreamRpc/DreamRpcCore.cpp
        ${Vexlo_SOURCE_DIR}/tests/support/FakeUsb.cpp)
