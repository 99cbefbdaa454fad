# CPack: a .deb of the system install, its dependencies computed from the binaries, and a .tar.gz of
# the portable folder (binaries and marker at the top), named as the update client expects.
set(CPACK_PACKAGE_NAME KelvorFirmwareManager)
set(CPACK_PACKAGE_VENDOR Kelvor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION}.0)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "firmware and setup data of Kelvor crane controller boards")
set(CPACK_PACKAGE_CONTACT "${KFM_MAINTAINER}")
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB TGZ)
set(CPACK_SOURCE_GENERATOR "")
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)

set(CPACK_DEBIAN_PACKAGE_NAME kelvorfirmwaremanager)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${KFM_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://kelvor.example/firmware-manager)
# The synopsis is the summary above; CPack puts it first.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "The desktop tool of the installers and service technicians of the
Kelvor crane controller boards. It keeps the boards' firmware files on
the PC and writes the right firmware to a USB stick it finds by itself,
with the crane's IO link table patched into the main controller's image
and every write read back. It edits the crane's setup data and writes
the chosen values to the stick, fetches new firmware from the cloud
store, updates itself from signed packages and mails files to the
service desk.
.
The command kelvor-fwm does the same jobs without a window.")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded by Qt at run time, so no binary names them: the platform plugins draw the window.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")

set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/CPackGenerators.cmake)
include(CPack)
