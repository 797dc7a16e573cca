# Document model: feature edits applied and undone through the journal on a long history.
vx_bench(NAME vx_doc_model_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/doc_model_bench.cpp" DEPS vx_doc_model)
