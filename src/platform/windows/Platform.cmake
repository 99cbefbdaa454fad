# Stick listing and hot-plug on Windows: drive letters, drive types, volume information and the
# WM_DEVICECHANGE broadcasts.
add_library(kfm_platform_windows STATIC
  ${CMAKE_CURRENT_LIST_DIR}/WindowsStickLister.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowsStickListerFactory.cpp)
target_link_libraries(kfm_platform_windows PUBLIC kfm_usb Qt6::Core)
target_link_libraries(kfm_platform PUBLIC kfm_platform_windows)

# The stick file's system calls, for firmware/StickFile.
add_library(kfm_stick_filesystem STATIC ${CMAKE_CURRENT_LIST_DIR}/StickFileSystem.cpp)
target_link_libraries(kfm_stick_filesystem PUBLIC kfm_shell Qt6::Core)

# Safe eject through the Plug and Play manager: SetupAPI finds the disk, cfgmgr32 ejects its device.
add_library(kfm_stick_eject STATIC
  ${CMAKE_CURRENT_LIST_DIR}/WindowsStickEjector.cpp
  ${CMAKE_CURRENT_LIST_DIR}/WindowsStickEjectorFactory.cpp)
target_link_libraries(kfm_stick_eject PUBLIC kfm_usb Qt6::Core PRIVATE setupapi cfgmgr32)
target_link_libraries(kfm_platform PUBLIC kfm_stick_eject)

# Thread-local objects destroyed before their storage at a thread's end: every executable links it
# (ThreadExitOrder.cpp says why).
add_library(kfm_thread_exit_order OBJECT ${CMAKE_CURRENT_LIST_DIR}/ThreadExitOrder.cpp)
