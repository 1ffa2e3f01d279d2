# The Debian packages of an installation to /usr, one for each install component, made by
# `cpack -G DEB` (./run package). Their contents are the install rules' and nothing else; their
# version is the project's; dpkg-shlibdeps finds what their binaries need of the system, and
# each names the project's own packages it needs at this very version.
if(NOT CMAKE_INSTALL_PREFIX STREQUAL "/usr")
  message(FATAL_ERROR "CADXMLCFG_DEB describes packages that install to /usr: "
                      "set CMAKE_INSTALL_PREFIX to /usr")
endif()
if(NOT TARGET cadcfg OR NOT TARGET cadxmlcfg_python)
  message(FATAL_ERROR "CADXMLCFG_DEB packages the tools library, cadcfg and the Python module: "
                      "turn CADXMLCFG_BUILD_TOOLS and CADXMLCFG_BUILD_PYTHON on")
endif()

# component  package
set(cadxmlcfg_deb_packages
    runtime libcadxmlcfg1
    tools libcadxmlcfg-tools1
    dev libcadxmlcfg-dev
    cadcfg cadcfg
    python python3-cadxmlcfg
    common cadxmlcfg-common)
set(deb_dir ${PROJECT_BINARY_DIR}/deb)
set(deb_version ${PROJECT_VERSION})

# The copyright file of every package, in Debian's machine-readable form, from LICENSE.
file(READ ${PROJECT_SOURCE_DIR}/LICENSE license)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" _ "${license}")
set(deb_copyright "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^.*\n\n(Permission)" "\\1" license "${license}")
string(REGEX REPLACE "\n+$" "" license "${license}")
string(REPLACE "\n\n" "\n.\n" license "${license}")
string(REPLACE "\n" "\n " license "${license}")
file(WRITE ${deb_dir}/copyright
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: ${PROJECT_NAME}\n\n"
     "Files: *\nCopyright: ${deb_copyright}\nLicense: Expat\n ${license}\n")

# The changelog's entry for this version, dated by SOURCE_DATE_EPOCH when it is set.
set(CADXMLCFG_DEB_MAINTAINER
    "cadxmlcfg maintainers <maintainers@users.noreply.c-seed-54849e17.example>"
    CACHE STRING "The Maintainer of the Debian packages")
string(TIMESTAMP deb_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${deb_dir}/changelog
     "cadxmlcfg (${deb_version}) unstable; urgency=medium\n\n"
     "  * cadxmlcfg ${deb_version}, built from its sources by ./run package.\n\n"
     " -- ${CADXMLCFG_DEB_MAINTAINER}  ${deb_date}\n")
execute_process(COMMAND gzip -9nf ${deb_dir}/changelog COMMAND_ERROR_IS_FATAL ANY)

# What lintian says of a package that is so on purpose, with the reason, in
# cmake/lintian/<package> where there is such a thing.
set(cadxmlcfg_deb_components)
while(cadxmlcfg_deb_packages)
  list(POP_FRONT cadxmlcfg_deb_packages component package)
  list(APPEND cadxmlcfg_deb_components ${component})
  string(TOUPPER ${component} upper)
  set(CPACK_DEBIAN_${upper}_PACKAGE_NAME ${package})
  set(CPACK_DEBIAN_${upper}_FILE_NAME DEB-DEFAULT)
  install(FILES ${deb_dir}/copyright ${deb_dir}/changelog.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
  if(EXISTS ${PROJECT_SOURCE_DIR}/cmake/lintian/${package})
    install(FILES ${PROJECT_SOURCE_DIR}/cmake/lintian/${package}
            DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides COMPONENT ${component})
  endif()
endwhile()

# The shared libraries' packages have the dynamic linker's cache rebuilt once dpkg is done.
file(WRITE ${deb_dir}/triggers "activate-noawait ldconfig\n")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_CONTROL_EXTRA ${deb_dir}/triggers)
set(CPACK_DEBIAN_TOOLS_PACKAGE_CONTROL_EXTRA ${deb_dir}/triggers)

# The standard beside the library is the system's configuration: the folder the library reads
# (cfg/ beside it) is a link to /etc/cadxmlcfg/cfg, which the package makes empty and an
# administrator fills; no upgrade touches what is kept there.
file(MAKE_DIRECTORY ${deb_dir}/link)
file(CREATE_LINK /etc/cadxmlcfg/cfg ${deb_dir}/link/cfg SYMBOLIC)
install(FILES ${deb_dir}/link/cfg DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT runtime)
install(DIRECTORY DESTINATION /etc/cadxmlcfg/cfg COMPONENT runtime)

# The tool's manual page, from its help.
add_custom_command(OUTPUT ${deb_dir}/cadcfg.1.gz
                   COMMAND ${CMAKE_COMMAND} -DCADCFG=$<TARGET_FILE:cadcfg> -DVERSION=${deb_version}
                           -DOUT=${deb_dir}/cadcfg.1.gz -P ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
                   DEPENDS cadcfg ${PROJECT_SOURCE_DIR}/cmake/ManPage.cmake
                   COMMENT "Writing the manual page of cadcfg"
                   VERBATIM)
add_custom_target(cadcfg_man_page ALL DEPENDS ${deb_dir}/cadcfg.1.gz)
install(FILES ${deb_dir}/cadcfg.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT cadcfg)

set(deb_same "(= ${deb_version})")
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SUGGESTS "cadxmlcfg-common")
set(CPACK_DEBIAN_RUNTIME_DESCRIPTION
    "library that reads a CAD drawing standard
A CAD application links libcadxmlcfg to read its drawing standard: eleven XML
definition files of layers, entity types, attribute sets, subjects, check
items, logic rules and GIS mappings. The library reads them from cfg/ beside
itself, a link to /etc/cadxmlcfg/cfg, or from the folder CADXMLCFG_DIR names.")

set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_TOOLS_PACKAGE_DEPENDS "libcadxmlcfg1 ${deb_same}")
set(CPACK_DEBIAN_TOOLS_DESCRIPTION
    "checker, comparison, report and drawing check of cadxmlcfg standards
The tools library above libcadxmlcfg checks a drawing standard, compares two,
writes its report page, and checks and exports drawings through GDAL. It is
a package of its own so that a host that only reads its standard does not
need GDAL.")

set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
# The .pc files require libxml-2.0 and gdal.
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS
    "libcadxmlcfg1 ${deb_same}, libcadxmlcfg-tools1 ${deb_same}, libxml2-dev, libgdal-dev")
set(CPACK_DEBIAN_DEV_DESCRIPTION
    "development files of libcadxmlcfg and its tools library
The public headers, the unversioned links, the CMake package
(find_package(cadxmlcfg), with the component tools) and the pkg-config files
cadxmlcfg.pc and cadxmlcfg-tools.pc.")

set(CPACK_DEBIAN_CADCFG_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_CADCFG_PACKAGE_DEPENDS
    "libcadxmlcfg1 ${deb_same}, libcadxmlcfg-tools1 ${deb_same}, cadxmlcfg-common ${deb_same}")
set(CPACK_DEBIAN_CADCFG_DESCRIPTION
    "tool for the writers of cadxmlcfg drawing standards
cadcfg shows what libcadxmlcfg reads of a drawing standard, runs any query,
checks a standard for the mistakes that make a lookup silently answer nothing,
compares two, writes a report page, and checks and exports drawings.")

set(python_now ${Python3_VERSION_MAJOR}.${Python3_VERSION_MINOR})
math(EXPR python_after "${Python3_VERSION_MINOR} + 1")
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS
    "python3 (>= ${python_now}), python3 (<< ${Python3_VERSION_MAJOR}.${python_after}), libcadxmlcfg1 ${deb_same}, libcadxmlcfg-tools1 ${deb_same}")
set(CPACK_DEBIAN_PYTHON_PACKAGE_RECOMMENDS "cadxmlcfg-common")
set(CPACK_DEBIAN_PYTHON_DESCRIPTION
    "Python module of libcadxmlcfg
The module cadxmlcfg reads a drawing standard, checks it and drawings, on the
same shared libraries as a C++ host, with its type stub for type checkers.")

set(CPACK_DEBIAN_COMMON_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_COMMON_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_COMMON_DESCRIPTION
    "sample drawing standard and file format of cadxmlcfg
The sample standard in /usr/share/cadxmlcfg/examples/cfg, a start for a
system's own in /etc/cadxmlcfg/cfg, and format.md, the format of each of the
eleven definition files, key by key.")

set(CPACK_GENERATOR DEB)
# Each package's description begins with its own summary line.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${cadxmlcfg_deb_components})
set(CPACK_PACKAGE_CONTACT ${CADXMLCFG_DEB_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The project's own libraries, where dpkg-shlibdeps meets them in the build tree; the packages
# that hold them are named above.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/lib)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_STRIP_FILES ON)
include(CPack)
