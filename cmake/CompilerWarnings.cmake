# Every target of the project gets the same warnings; a warning is a finding to mend, not noise.
add_compile_options(-Wall -Wextra -Wpedantic -Winvalid-pch)
if(MINGW)
  # Qt's headers put attributes where mingw's gcc ignores them, once per file.
  add_compile_options(-Wno-attributes)
endif()
