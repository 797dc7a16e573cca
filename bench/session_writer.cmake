# Parameter changes of a document with a large parameter list, each followed by its recovery copy through
# the session writer thread: the resident memory the changes leave, beside the undo history's own size.
vx_bench(NAME vx_session_writer_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/session_writer_bench.cpp" DEPS vx_app)
