# The Windows installer: CPack's NSIS generator over what `cmake --install` puts in one folder
# (the program, the importer, the Qt libraries and plugins windeployqt adds, the compiler's
# runtime, the fonts). Included on Windows only, before the package rules include CPack, so
# that these settings reach it; the test of the installer includes it on its own with stand-in
# files, so it relies on nothing but the project's name and version.
#
# The installer asks for the folder (by default "Offertix" under Program Files), copies the
# folder, adds a Start-menu entry "Offertix" with the program's icon and an uninstaller, and
# removes an older installation first. It does not touch the register: Offertix.mdb is made by
# the program where it finds a writable place, never by the installer.

set(OFFERTIX_ICONA_WINDOWS "${CMAKE_CURRENT_LIST_DIR}/offertix.ico"
    CACHE FILEPATH "The icon of the installer, the uninstaller and the Start-menu entry")

set(CPACK_GENERATOR NSIS)
set(CPACK_PACKAGE_NAME "Offertix")
set(CPACK_PACKAGE_VENDOR "Offertix")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Preventivi di stampi a iniezione")
set(CPACK_PACKAGE_INSTALL_DIRECTORY "Offertix")
set(CPACK_PACKAGE_FILE_NAME "Offertix-${PROJECT_VERSION}-win64")
# One entry in the Start menu: the executable offertix.exe under the name "Offertix".
set(CPACK_PACKAGE_EXECUTABLES "offertix;Offertix")
set(CPACK_NSIS_PACKAGE_NAME "Offertix")
set(CPACK_NSIS_DISPLAY_NAME "Offertix")
# The install rules put everything at the top of the folder, beside the executable.
set(CPACK_NSIS_EXECUTABLES_DIRECTORY ".")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
# A 64-bit installer for a 64-bit program (the stub and plugins ship with NSIS 3).
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_MODIFY_PATH OFF)
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
set(CPACK_NSIS_MUI_FINISHPAGE_RUN "offertix.exe")
# The installer and the uninstaller speak Italian, as the program does: CPack's script with its
# own words in Italian and NSIS's Italian as the only language (packaging/windows/).
set(CPACK_MODULE_PATH "${CMAKE_CURRENT_LIST_DIR}/windows")
# Apps & features shows the program's own icon (the executable carries it as a resource).
set(CPACK_NSIS_INSTALLED_ICON_NAME "offertix.exe")
if(EXISTS "${OFFERTIX_ICONA_WINDOWS}")
  set(CPACK_NSIS_MUI_ICON "${OFFERTIX_ICONA_WINDOWS}")
  set(CPACK_NSIS_MUI_UNIICON "${OFFERTIX_ICONA_WINDOWS}")
else()
  message(WARNING "No icon at ${OFFERTIX_ICONA_WINDOWS}: the installer gets NSIS's own")
endif()
