# Exchange unit: STEP writing and reading of a model of ~1,000-face parts (about 20 MB of STEP)
# through our reader and writer and through plain STEPCAFControl_Reader/Writer calls in the same run;
# the crafted STL and STEP files that cost the importers most per byte, read as the import reads them.
vx_bench(NAME vx_kernel_exchange_bench SOURCES "${CMAKE_CURRENT_LIST_DIR}/kernel_exchange.cpp"
         DEPS vx_kernel_adapter vx_kernel_exchange vx_kernel_model vx_testing vx_occt)
