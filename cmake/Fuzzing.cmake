# Fuzz targets (fuzz/) with libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer; clang only.
# Every library is built with the fuzzer's coverage hooks (fuzzer-no-link), so that the fuzzer sees
# the branches of the code it drives, not only those of the target; only the targets link libFuzzer.
if(KFM_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KFM_FUZZ needs clang with libFuzzer: configure with CXX=clang++-14 (scripts/fuzz.sh does)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
