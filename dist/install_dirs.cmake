# Where installation puts what GNUInstallDirs has no name for. Relative to the prefix, so that
# DESTDIR staging, /usr/local and the packages (/usr) all follow them.

# unixODBC's drivers live in lib/<multiarch>/odbc on Debian, beside those of other databases.
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(mrv_default_odbcdir "lib/${CMAKE_LIBRARY_ARCHITECTURE}/odbc")
else()
  set(mrv_default_odbcdir "${CMAKE_INSTALL_LIBDIR}/odbc")
endif()
set(MRV_INSTALL_ODBCDIR "${mrv_default_odbcdir}" CACHE PATH "ODBC drivers (relative to the prefix)")
set(MRV_INSTALL_HELPDIR "${CMAKE_INSTALL_DATADIR}/mervane/help" CACHE PATH
    "The wizard's help (relative to the prefix)")
set(MRV_INSTALL_BASHCOMPLETIONDIR "${CMAKE_INSTALL_DATADIR}/bash-completion/completions" CACHE PATH
    "bash completion scripts (relative to the prefix)")

# The programs find their installed companions relative to their own folder, never through a
# path of the build machine.
file(RELATIVE_PATH MRV_ODBCDIR_FROM_BINDIR "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix/${MRV_INSTALL_ODBCDIR}")
file(RELATIVE_PATH MRV_HELPDIR_FROM_BINDIR "/prefix/${CMAKE_INSTALL_BINDIR}" "/prefix/${MRV_INSTALL_HELPDIR}")
