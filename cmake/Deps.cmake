# Third-party libraries, all from Debian packages (tools/setup/packages/*.txt).
find_package(Threads REQUIRED)
find_package(PkgConfig REQUIRED)
find_package(ZLIB REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(CURL REQUIRED)
if(NOT QZ_FUZZ)
  find_package(GTest REQUIRED)
  find_package(benchmark REQUIRED)
endif()
pkg_check_modules(LUAJIT REQUIRED IMPORTED_TARGET luajit)
pkg_check_modules(LZ4 REQUIRED IMPORTED_TARGET liblz4)
pkg_check_modules(MINIZIP REQUIRED IMPORTED_TARGET minizip)
pkg_check_modules(EGL REQUIRED IMPORTED_TARGET egl)
pkg_check_modules(GLES2 REQUIRED IMPORTED_TARGET glesv2)
pkg_check_modules(PNG REQUIRED IMPORTED_TARGET libpng)
pkg_check_modules(JPEG REQUIRED IMPORTED_TARGET libjpeg)
pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebp)
pkg_check_modules(TIFF REQUIRED IMPORTED_TARGET libtiff-4)
pkg_check_modules(FREETYPE REQUIRED IMPORTED_TARGET freetype2)
pkg_check_modules(PUGIXML REQUIRED IMPORTED_TARGET pugixml)
# PCRE2 (8-bit): the backtracking patterns of the rich-text markup.
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
# OpenSSL's libcrypto: the MD5 digest of the foundation library.
pkg_check_modules(LIBCRYPTO REQUIRED IMPORTED_TARGET libcrypto)

# tolua++ ships only a static library built for Lua 5.1; it is linked
# against LuaJIT, never against a second Lua runtime.
find_library(TOLUAPP_LIBRARY NAMES tolua++5.1 PATHS /usr/lib REQUIRED)
add_library(qz_toluapp INTERFACE)
target_link_libraries(qz_toluapp INTERFACE ${TOLUAPP_LIBRARY} PkgConfig::LUAJIT)
# Its generator writes the script modules at build time (QZScriptModule.cmake).
find_program(TOLUAPP_GENERATOR NAMES tolua++5.1 REQUIRED)

# The LZMA SDK comes as C sources under /usr/include/lzma.
find_path(LZMA_SDK_DIR LzmaDec.c PATHS /usr/include/lzma REQUIRED)
add_library(qz_lzmasdk STATIC ${LZMA_SDK_DIR}/LzmaDec.c ${LZMA_SDK_DIR}/LzmaEnc.c
                              ${LZMA_SDK_DIR}/LzFind.c)
target_compile_definitions(qz_lzmasdk PUBLIC _7ZIP_ST)
target_compile_options(qz_lzmasdk PRIVATE -w)
target_include_directories(qz_lzmasdk SYSTEM PUBLIC ${LZMA_SDK_DIR})

# The Java shell's side: JNI headers for the library, and for the tests a
# Java machine (libjvm) and javac for the Java stand-ins. Debian's OpenJDK 17
# is the one: JAVA_HOME comes from the real path of javac, so another JDK
# installed beside it is never mixed in.
if(NOT JAVA_HOME)
  find_program(QZ_JAVAC javac REQUIRED)
  file(REAL_PATH ${QZ_JAVAC} _qz_javac_real)
  get_filename_component(_qz_jdk_bin ${_qz_javac_real} DIRECTORY)
  get_filename_component(_qz_jdk ${_qz_jdk_bin} DIRECTORY)
  set(JAVA_HOME ${_qz_jdk} CACHE PATH "The JDK of javac's real path")
endif()
find_package(Java 17 REQUIRED COMPONENTS Development)
find_package(JNI REQUIRED COMPONENTS JVM)
include(UseJava)
