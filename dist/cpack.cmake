# Debian packages from the install components (make package): the agent and the wizard apart,
# so that a server gets no Qt, and db2lite apart, since the agent writes into any DB2.
# Dependencies come from the binaries (dpkg-shlibdeps); the version from project().

set(MRV_PACKAGE_MAINTAINER "Quillmark <support@quillmark.example>" CACHE STRING
    "Maintainer field of the Debian packages")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mervane)
set(CPACK_PACKAGE_VENDOR Quillmark)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packages)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MRV_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION database)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)

set(CPACK_COMPONENTS_ALL agent)

set(CPACK_DEBIAN_AGENT_PACKAGE_NAME mervane-agent)
set(CPACK_COMPONENT_AGENT_DESCRIPTION
    "converts Microsoft Access databases into DB2 tables (console agent)
MRVAGENT converts a Microsoft Access database (.mdb, .accdb) into tables of
one DB2 schema: columns with mapped types, defaults, NOT NULL and identity
columns that keep the AutoNumber values, primary keys, indexes, every row,
and stored SELECT queries as tables. It runs unattended from options, a
profile file and a table-list file, and writes through any ODBC driver
registered with unixODBC: IBM's DB2 driver, or db2lite.")
set(CPACK_DEBIAN_AGENT_PACKAGE_SUGGESTS "db2lite, unixodbc")

if(TARGET db2lite_driver AND TARGET db2lite)
  list(APPEND CPACK_COMPONENTS_ALL db2lite)
  set(CPACK_DEBIAN_DB2LITE_PACKAGE_NAME db2lite)
  set(CPACK_COMPONENT_DB2LITE_DESCRIPTION
      "embedded DB2-dialect database as an ODBC driver
db2lite speaks the part of DB2 for Linux, UNIX and Windows that Mervane uses
(names, schemas, the SYSCAT catalogue views, DB2's types, limits, assignment
rules, identity columns, SQLCODEs and SQLSTATEs) on SQLite storage, as an
ODBC 3 driver for unixODBC. The package registers the driver with unixODBC
under the name db2lite; the db2lite command creates databases, adds users,
registers data sources and runs SQL.")
  # The maintainer scripts call odbcinst, which no library dependency brings.
  set(CPACK_DEBIAN_DB2LITE_PACKAGE_DEPENDS odbcinst)
  set(MRV_PACKAGED_DRIVER "${CPACK_PACKAGING_INSTALL_PREFIX}/${MRV_INSTALL_ODBCDIR}/libdb2lite.so")
  configure_file(${CMAKE_SOURCE_DIR}/dist/debian/db2lite.postinst.in
                 ${CMAKE_BINARY_DIR}/dist/debian/db2lite/postinst @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
  configure_file(${CMAKE_SOURCE_DIR}/dist/debian/db2lite.prerm
                 ${CMAKE_BINARY_DIR}/dist/debian/db2lite/prerm COPYONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                  WORLD_READ WORLD_EXECUTE)
  set(CPACK_DEBIAN_DB2LITE_PACKAGE_CONTROL_EXTRA
      ${CMAKE_BINARY_DIR}/dist/debian/db2lite/postinst ${CMAKE_BINARY_DIR}/dist/debian/db2lite/prerm)
endif()

if(TARGET mervane)
  list(APPEND CPACK_COMPONENTS_ALL wizard)
  set(CPACK_DEBIAN_WIZARD_PACKAGE_NAME mervane)
  set(CPACK_COMPONENT_WIZARD_DESCRIPTION
      "converts Microsoft Access databases into DB2 tables (desktop wizard)
The mervane wizard leads through a conversion of a Microsoft Access database
(.mdb, .accdb) into tables of one DB2 schema page by page: the DB2
connection, Access security, the source file and options, the tables and
queries to convert, the run with its progress and errors. Its settings can
be saved as profile files (.mrv), which the console agent reads too.")
  # Qt loads its platform plugin at run time, so no library dependency names it; without
  # one the wizard cannot open a window.
  set(CPACK_DEBIAN_WIZARD_PACKAGE_DEPENDS qt6-qpa-plugins)
  set(CPACK_DEBIAN_WIZARD_PACKAGE_SUGGESTS "db2lite, mervane-agent")
endif()

include(CPack)
