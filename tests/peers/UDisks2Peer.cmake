# kfm_use_udisks2_peer(<test target>)
# A test that starts the UDisks2 stand-in on a private bus (tests/peers/UDisks2Peer.h) finds the
# stand-in through KFM_UDISKS2_STANDIN. The stand-in is built with Qt D-Bus, so it needs nothing beyond
# what the program needs; the bus is dbus-daemon. Any tests/<folder>/CMakeLists.txt may include this
# file and call it on its target.
find_package(Qt6 REQUIRED COMPONENTS DBus GLOBAL)
function(kfm_use_udisks2_peer target)
  if(NOT TARGET kfm_udisks2_standin)
    add_executable(kfm_udisks2_standin ${PROJECT_SOURCE_DIR}/tests/peers/UDisks2StandIn.cpp)
    target_link_libraries(kfm_udisks2_standin PRIVATE Qt6::Core Qt6::DBus)
  endif()
  add_dependencies(${target} kfm_udisks2_standin)
  target_compile_definitions(${target} PRIVATE KFM_UDISKS2_STANDIN="$<TARGET_FILE:kfm_udisks2_standin>")
  target_link_libraries(${target} PRIVATE Qt6::DBus)
endfunction()
