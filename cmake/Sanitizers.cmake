# The test build runs under ASan and UBSan so that a memory fault or undefined behaviour fails ctest.
if(KFM_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
