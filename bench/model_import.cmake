# Making a document's parts and assemblies of a model file's items (import_model_items): the naming of
# many items of one name beside the copy of the summary alone.
vx_bench(NAME vx_model_import_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/model_import_bench.cpp" DEPS vx_app)
