# What the MinGW-w64 toolchain files share; each sets VANTOREL_MINGW_TRIPLE and
# CMAKE_SYSTEM_PROCESSOR first. Debian's compilers with the POSIX thread model, so that
# std::thread and std::mutex exist.
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER ${VANTOREL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VANTOREL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VANTOREL_MINGW_TRIPLE}-windres)

# Libraries and headers come from the MinGW tree only (zlib: libz-mingw-w64-dev); programs
# run during the build are the host's.
set(CMAKE_FIND_ROOT_PATH /usr/${VANTOREL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config must not hand the host's libraries to a Windows link. VANTOREL_WIN_DEPS: the
# pkg-config folders of the libraries cross-built for this target (liblzma, libavcodec; see
# scripts/build-windows-deps.sh), ':'-separated; their prefixes join the find root.
set(ENV{PKG_CONFIG_LIBDIR} /usr/${VANTOREL_MINGW_TRIPLE}/lib/pkgconfig)
set(ENV{PKG_CONFIG_PATH} "")
# The try-compile projects read this file again, in this process: they must set the same.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES VANTOREL_WIN_DEPS)
if(VANTOREL_WIN_DEPS)
  set(ENV{PKG_CONFIG_LIBDIR} "/usr/${VANTOREL_MINGW_TRIPLE}/lib/pkgconfig:${VANTOREL_WIN_DEPS}")
  string(REPLACE ":" ";" _vantorel_deps "${VANTOREL_WIN_DEPS}")
  foreach(_dir IN LISTS _vantorel_deps)
    get_filename_component(_prefix "${_dir}/../.." ABSOLUTE)
    list(APPEND CMAKE_FIND_ROOT_PATH "${_prefix}")
  endforeach()
endif()

# A static runtime: the .scr needs no DLL beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# zlib ships both forms: the static one.
set(ZLIB_USE_STATIC_LIBS ON)
