# The Debian package: `cpack` on a build (./marquill.sh package) writes
# build/package/marquill_<version>_<arch>.deb from the install rules. Its dependencies come from
# dpkg-shlibdeps over the installed programs; only what no program links is named here: the fonts
# labels are composed with, and the toolkit's Chinese translation the editor loads at start (its
# file boxes and buttons speak English without it). The version is the project's.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME marquill)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Marquill developers")
set(CPACK_PACKAGE_CONTACT "Marquill developers <developers@marquill.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "label editor and print driver for inkjet coding printers")
# CPack puts the summary first and indents every line of this by one space.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"Marquill designs the labels that industrial inkjet coding printers print on
passing products (texts, dates with offsets, counters, rows of a spreadsheet,
pictures, barcodes, readings of measuring instruments) and prints them on one
to eight machines over serial lines. It also writes print files and builds and
downloads the machines' dot-matrix font libraries.
.
The package holds the editor marquill, marquill-cli (the same engine without
a window), marquill-station (a station's print jobs as a service, driven by
the plant's systems over HTTP and a line protocol for PLCs), marquill-sim
(printing machines in software, on pseudo-terminals) and barvel (one barcode
into a BMP file).")
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_SOURCE_DIR}/build/package)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The private folder holds no library of a shared name: nothing to search for there.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${MARQUILL_INSTALL_PRIVATEDIR})
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adduser, fonts-arphic-uming, fonts-wqy-zenhei, fonts-liberation2, qt6-translations-l10n")
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# The station's user is made at installation; its configuration is the operator's to change.
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/station/postinst ${PROJECT_SOURCE_DIR}/packaging/station/prerm
    ${PROJECT_SOURCE_DIR}/packaging/station/postrm ${PROJECT_SOURCE_DIR}/packaging/station/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
