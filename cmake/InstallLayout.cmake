# Where an installed Marquill keeps its files, relative to the install prefix (/usr for the
# package): the programs in bin, and what only the programs use (the barcode library and the
# .xls reader) in a private folder under the multiarch library folder. The programs find that
# folder relative to their own, so an unpacked tree runs wherever it lies.
set(MARQUILL_INSTALL_BINDIR bin)
if(CMAKE_LIBRARY_ARCHITECTURE)
  set(MARQUILL_INSTALL_PRIVATEDIR lib/${CMAKE_LIBRARY_ARCHITECTURE}/marquill)
else()
  set(MARQUILL_INSTALL_PRIVATEDIR lib/marquill)
endif()
set(MARQUILL_INSTALL_DATADIR share)
file(RELATIVE_PATH MARQUILL_PRIVATE_FROM_BIN /prefix/${MARQUILL_INSTALL_BINDIR} /prefix/${MARQUILL_INSTALL_PRIVATEDIR})

# marquill_install_programs(TARGET...): programs people run, to bin. Each says the project's
# version (MARQUILL_VERSION) on --version, the one the package and the manual pages carry.
function(marquill_install_programs)
  install(TARGETS ${ARGN} RUNTIME DESTINATION ${MARQUILL_INSTALL_BINDIR})
  foreach(program ${ARGN})
    target_compile_definitions(${program} PRIVATE MARQUILL_VERSION="${PROJECT_VERSION}")
  endforeach()
endfunction()

# marquill_install_private(TARGET...): helper programs and libraries of the programs' own.
function(marquill_install_private)
  install(TARGETS ${ARGN}
    RUNTIME DESTINATION ${MARQUILL_INSTALL_PRIVATEDIR}
    LIBRARY DESTINATION ${MARQUILL_INSTALL_PRIVATEDIR} NAMELINK_SKIP)
endfunction()
