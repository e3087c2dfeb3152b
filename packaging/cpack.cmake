# The packages CPack makes from the install rules: `cpack -G DEB` in the build folder (see
# packaging/prova-pacchetto.sh). What every package shares comes first; each generator's own
# settings sit in a block of their own.
set(CPACK_PACKAGE_NAME offertix)
set(CPACK_PACKAGE_VENDOR "Offertix")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "Offertix developers <maintainers@users.noreply.c-seed-65f55b55.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "quotes for injection moulds")
set(CPACK_PACKAGE_DESCRIPTION
    "Offertix is the estimator's desk tool of a mould shop: it prices an injection
mould, its die and its punch, from a register of models and three cost sheets
per model (machining, materials, additional costs), with volumes and surfaces
read from the CAD application (FreeCAD, through the add-on shipped in
/usr/share/offertix). The interface is Italian.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_LIST_DIR}/copyright)
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_IGNORE_FILES "/build.*/" "/\\\\.git/")

if(UNIX AND NOT APPLE)
  set(CPACK_GENERATOR DEB)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT) # offertix_<version>_<arch>.deb
  set(CPACK_DEBIAN_PACKAGE_SECTION misc)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # Two packages: the program, and the reader of part files, which alone brings Open CASCADE
  # and what it drags in; the program recommends it.
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL offertix)
  if(TARGET offertix-parte)
    list(APPEND CPACK_COMPONENTS_ALL parte)
  endif()
  set(CPACK_DEBIAN_OFFERTIX_PACKAGE_NAME offertix)
  set(CPACK_DEBIAN_PARTE_PACKAGE_NAME offertix-parte)
  # CPack heads each package's description with the one summary above.
  set(CPACK_COMPONENT_OFFERTIX_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
  set(CPACK_COMPONENT_PARTE_DESCRIPTION
      "The reader of part files for Offertix: it reads the first solid of a STEP,
IGES or BREP file through Open CASCADE and writes its volume and the area of
each face, for Offertix, which runs it in a process of its own when a part file
is dropped on one of its Acquisisci buttons or chosen with Leggi da file.")
  # Plugins and libraries loaded at run time are not seen by dpkg-shlibdeps: Qt's SQLite
  # driver, its PostgreSQL driver and libpq for a register on a shop's server, libxlsxwriter
  # for the register's Excel export; and Qt's translations, so its dialogs speak Italian.
  set(CPACK_DEBIAN_OFFERTIX_PACKAGE_DEPENDS
      "libqt6sql6-sqlite, libqt6sql6-psql, libpq5, libxlsxwriter4, qt6-translations-l10n")
  set(CPACK_DEBIAN_OFFERTIX_PACKAGE_RECOMMENDS "offertix-parte (= ${PROJECT_VERSION})")
  set(CPACK_DEBIAN_OFFERTIX_PACKAGE_SUGGESTS "freecad")
  set(CPACK_DEBIAN_PARTE_PACKAGE_ENHANCES "offertix")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  # lintian wants 0755 folders; cmake --install would otherwise keep the umask's.
  set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ
      GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
endif()

include(CPack)
