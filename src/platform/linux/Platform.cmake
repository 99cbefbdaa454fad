# Stick listing and hot-plug on Linux: mount table, sysfs and a udev monitor. libudev comes through
# pkg-config so that the build finds it wherever the distribution puts it.
find_package(PkgConfig REQUIRED)
pkg_check_modules(KFM_LIBUDEV REQUIRED IMPORTED_TARGET libudev)

add_library(kfm_platform_linux STATIC
  ${CMAKE_CURRENT_LIST_DIR}/MountInfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/SysfsBlock.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FatBootSector.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LinuxStickScan.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LinuxStickLister.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LinuxStickListerFactory.cpp)
target_link_libraries(kfm_platform_linux PUBLIC kfm_usb Qt6::Core PRIVATE PkgConfig::KFM_LIBUDEV)
target_link_libraries(kfm_platform PUBLIC kfm_platform_linux)

# The stick file's system calls, for firmware/StickFile.
add_library(kfm_stick_filesystem STATIC ${CMAKE_CURRENT_LIST_DIR}/StickFileSystem.cpp)
target_link_libraries(kfm_stick_filesystem PUBLIC kfm_shell Qt6::Core)

# Safe eject through UDisks2 on the system bus. A library of its own, so that only the programs and
# the tests that eject link Qt D-Bus.
find_package(Qt6 REQUIRED COMPONENTS DBus GLOBAL)
add_library(kfm_stick_eject STATIC
  ${CMAKE_CURRENT_LIST_DIR}/UDisks2StickEjector.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LinuxStickEjectorFactory.cpp)
target_link_libraries(kfm_stick_eject PUBLIC kfm_platform_linux kfm_usb Qt6::Core PRIVATE Qt6::DBus)
target_link_libraries(kfm_platform PUBLIC kfm_stick_eject)
