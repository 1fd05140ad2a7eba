# What `cmake --install` puts where, the manual pages made from each program's
# --help, and the Debian package that CPack builds (cpack -G DEB in the build folder).
include(GNUInstallDirs)

set(TARVEK_SHARE_DIR ${CMAKE_INSTALL_DATADIR}/tarvek)

install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${TARVEK_SHARE_DIR}/examples)
install(FILES ${PROJECT_SOURCE_DIR}/README.md ${PROJECT_SOURCE_DIR}/CITATION.cff
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
        FILES_MATCHING PATTERN "*.md" PATTERN "*.png")
if(TARVEK_BUILD_GUI)
    install(FILES ${PROJECT_SOURCE_DIR}/src/app/tarvek.desktop
            DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
    install(FILES ${PROJECT_SOURCE_DIR}/src/app/tarvek.svg
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
endif()

# Manual pages, remade whenever a program is rebuilt, so that they follow its --help.
find_program(HELP2MAN help2man)
option(TARVEK_MAN_PAGES "Make the manual pages with help2man" ON)
if(TARVEK_MAN_PAGES AND NOT HELP2MAN)
    message(WARNING "help2man not found: no manual pages (scripts/bootstrap installs it)")
endif()
if(TARVEK_MAN_PAGES AND HELP2MAN)
    set(man_dir ${CMAKE_CURRENT_BINARY_DIR}/man)
    file(MAKE_DIRECTORY ${man_dir})
    set(man_pages "")
    function(tarvek_man_page target description)
        set(page ${man_dir}/${target}.1.gz)
        set(extra ${PROJECT_SOURCE_DIR}/cmake/man/${target}.h2m)
        add_custom_command(
            OUTPUT ${page}
            COMMAND ${CMAKE_COMMAND} -DHELP2MAN=${HELP2MAN} -DPROGRAM=$<TARGET_FILE:${target}>
                    "-DNAME=${description}" -DOUTPUT=${page} "-DCOMMANDS=${ARGN}"
                    -DEXTRA=${extra} -P ${PROJECT_SOURCE_DIR}/cmake/man_page.cmake
            DEPENDS ${target} ${PROJECT_SOURCE_DIR}/cmake/man_page.cmake ${extra}
            COMMENT "Manual page of ${target}"
            VERBATIM)
        set(man_pages ${man_pages} ${page} PARENT_SCOPE)
    endfunction()
    tarvek_man_page(tarvek "estimate population differentiation and the environmental factors that drive it"
                    check run resume simulate summarize convert power)
    if(TARVEK_BUILD_GUI)
        tarvek_man_page(tarvek-gui "the window of tarvek: set up, watch and stop a run")
        tarvek_man_page(tarvek-plot "plot the results of a tarvek run")
    endif()
    add_custom_target(man_pages ALL DEPENDS ${man_pages})
    install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tarvek)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Tarvek developers")
set(CPACK_PACKAGE_CONTACT "The Tarvek developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "population differentiation and the environmental factors that drive it")
set(CPACK_PACKAGE_DESCRIPTION
    "From the allele counts of populations at loci and environmental factors measured in each
population, Tarvek estimates each population's genetic differentiation F and how strongly each
factor drives it, by a Bayesian MCMC with reversible-jump model choice. It reads VCF/BCF, GENEPOP
and its own formats, and has a command line, a window and a plotting program.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY /usr)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# The libraries the programs link, found by dpkg-shlibdeps; the window's Qt
# platform plugins are loaded at run time, so they are named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(TARVEK_BUILD_GUI)
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins")
endif()
include(CPack)
