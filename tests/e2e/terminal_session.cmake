# SPDX-License-Identifier: GPL-3.0-or-later
# The pty + libvterm harness, shared by the end-to-end tests and the benchmarks.
if(NOT TARGET zt_terminal_session)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(VTERM REQUIRED IMPORTED_TARGET GLOBAL vterm)
  add_library(zt_terminal_session STATIC ${CMAKE_CURRENT_LIST_DIR}/terminal_session.cpp)
  target_include_directories(zt_terminal_session PUBLIC ${CMAKE_CURRENT_LIST_DIR}/..)
  target_compile_definitions(zt_terminal_session PRIVATE ZT_KORI_BINARY="$<TARGET_FILE:zt-kori>")
  target_link_libraries(zt_terminal_session PUBLIC PkgConfig::VTERM util)
  add_dependencies(zt_terminal_session zt-kori)
endif()
