# Install helpers shared by the two programs: the executable, its manual page and the files
# every Debian package carries in /usr/share/doc/<package>/ (copyright, changelog.gz).

set(QUORVANE_PACKAGE_MAINTAINER "Quorvane developers <quorvane@localhost>" CACHE STRING
    "Maintainer named in the Debian packages and their changelog")

set(QUORVANE_PACKAGING_OUTPUT ${PROJECT_BINARY_DIR}/packaging)
find_program(QUORVANE_GZIP gzip REQUIRED)
add_custom_target(quorvane_package_files ALL)

# A compressed copy of source in the build tree, made the way Debian wants it (gzip -9n: no
# name or time in the header, so the same text always gives the same bytes).
function(quorvane_gzipped source name out_var)
    set(copy ${QUORVANE_PACKAGING_OUTPUT}/${name})
    add_custom_command(OUTPUT ${copy}.gz
        COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
        COMMAND ${QUORVANE_GZIP} -9nf ${copy}
        DEPENDS ${source}
        VERBATIM)
    set(${out_var} ${copy}.gz PARENT_SCOPE)
endfunction()

configure_file(${PROJECT_SOURCE_DIR}/packaging/changelog.in
    ${QUORVANE_PACKAGING_OUTPUT}/changelog.in @ONLY)
quorvane_gzipped(${QUORVANE_PACKAGING_OUTPUT}/changelog.in changelog QUORVANE_CHANGELOG_GZ)
add_custom_target(quorvane_changelog DEPENDS ${QUORVANE_CHANGELOG_GZ})
add_dependencies(quorvane_package_files quorvane_changelog)

# The program target, its manual page (packaging/<page>) and its package's documents.
function(quorvane_install_program target component page)
    install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT ${component})
    # Stripping keeps the compiler's .comment and the .note section, which only say which
    # tools built the file; Debian's own packages drop them too.
    if(CMAKE_OBJCOPY)
        install(CODE "
            if(CMAKE_INSTALL_DO_STRIP)
                execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                    --remove-section=.note
                    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/${target}\"
                    COMMAND_ERROR_IS_FATAL ANY)
            endif()" COMPONENT ${component})
    endif()

    string(REGEX MATCH "[0-9]+$" section ${page})
    quorvane_gzipped(${PROJECT_SOURCE_DIR}/packaging/${page} ${page} manual)
    add_custom_target(${target}_manual DEPENDS ${manual})
    add_dependencies(quorvane_package_files ${target}_manual)
    # Building just the program (as the README's install steps do) makes what it installs.
    add_dependencies(${target} ${target}_manual quorvane_changelog)
    install(FILES ${manual} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section}
        COMPONENT ${component})

    set(doc ${CMAKE_INSTALL_DATADIR}/doc/${component})
    install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${doc}
        COMPONENT ${component})
    install(FILES ${QUORVANE_CHANGELOG_GZ} DESTINATION ${doc}
        COMPONENT ${component})
endfunction()
