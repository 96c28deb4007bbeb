# The Windows packages, built by the target windows_packages into <build>/packages/:
# a portable zip per architecture (the program, the users' README in CRLF, LICENSE) and, for x86_64, an
# NSIS installer (Debian: nsis).
if(CMAKE_SYSTEM_PROCESSOR STREQUAL "x86_64")
  set(VislampWindowsArchitecture win64)
else()
  set(VislampWindowsArchitecture win32)
endif()
set(VislampPackageName vislamp-${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}-${VislampWindowsArchitecture})
set(VislampPackages ${CMAKE_BINARY_DIR}/packages)
set(VislampStaging ${CMAKE_BINARY_DIR}/package-staging/${VislampPackageName})
set(VislampZip ${VislampPackages}/${VislampPackageName}.zip)

add_custom_command(OUTPUT ${VislampZip}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${VislampStaging}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${VislampStaging} ${VislampPackages}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:vislamp> ${VislampStaging}/vislamp.exe
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt ${VislampStaging}/README.txt
  COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/LICENSE ${VislampStaging}/LICENSE.txt
  COMMAND ${CMAKE_COMMAND} -E rm -f ${VislampZip}
  COMMAND ${CMAKE_COMMAND} -E chdir ${VislampStaging}/.. ${CMAKE_COMMAND} -E tar cf ${VislampZip} --format=zip ${VislampPackageName}
  DEPENDS vislamp ${PROJECT_SOURCE_DIR}/packaging/windows/README.txt ${PROJECT_SOURCE_DIR}/LICENSE
  COMMENT "Packing ${VislampPackageName}.zip"
  VERBATIM)
set(VislampPackageFiles ${VislampZip})

if(VislampWindowsArchitecture STREQUAL "win64")
  find_program(VislampMakensis NAMES makensis REQUIRED)
  set(VislampInstaller ${VislampPackages}/${VislampPackageName}-setup.exe)
  # The installer's texts in every language, from the catalogue (texts/CMakeLists.txt).
  set(VislampInstallerTexts ${PROJECT_BINARY_DIR}/texts/generated/installer-texts.nsh)
  add_custom_command(OUTPUT ${VislampInstaller}
    COMMAND ${VislampMakensis} -V2 -DVERSION=${PROJECT_VERSION}
      -DPRODUCT_VERSION=${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}
      -DSOURCE=${VislampStaging} -DOUTFILE=${VislampInstaller} -DTEXTS=${VislampInstallerTexts}
      ${PROJECT_SOURCE_DIR}/packaging/windows/vislamp.nsi
    DEPENDS ${VislampZip} ${PROJECT_SOURCE_DIR}/packaging/windows/vislamp.nsi ${VislampInstallerTexts} texts
    COMMENT "Building ${VislampPackageName}-setup.exe"
    VERBATIM)
  list(APPEND VislampPackageFiles ${VislampInstaller})
endif()

add_custom_target(windows_packages DEPENDS ${VislampPackageFiles})
