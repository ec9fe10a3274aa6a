# What the Windows build links in place of the Linux packages. Everything comes from the machine's
# packages or from .deps/windows (filled by scripts/setup.sh); nothing is downloaded here.
#   SQLite      the official amalgamation, compiled in
#   JSON, fmt   Debian's header-only copies, seen through a folder of their own so the cross compiler
#               never meets the Linux system headers beside them
#   httplib     the full single header from Debian's source package (Debian's httplib.h holds only
#               declarations; its code is in a Linux shared library)
#   crypto      CNG (bcrypt); secrets sealed per user with DPAPI (crypt32)
#   HTTP out    WinHTTP
#   printers    the spooler (winspool)
#   QR codes    not available in this build (see app/windows/QrMatrixUnavailable.cpp)
set(ORVELA_WIN_DEPS ${CMAKE_SOURCE_DIR}/.deps/windows CACHE PATH "Where scripts/setup.sh put the Windows build's sources")
set(ORVELA_SQLITE_AMALGAMATION ${ORVELA_WIN_DEPS}/sqlite3)
if(NOT EXISTS ${ORVELA_SQLITE_AMALGAMATION}/sqlite3.c)
  message(FATAL_ERROR "No SQLite amalgamation in ${ORVELA_SQLITE_AMALGAMATION}: run scripts/setup.sh")
endif()
if(NOT EXISTS ${ORVELA_WIN_DEPS}/httplib/httplib.h)
  message(FATAL_ERROR "No full cpp-httplib header in ${ORVELA_WIN_DEPS}/httplib: run scripts/setup.sh")
endif()

# Windows 10 and later; the wide (UTF-16) forms of the system calls.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN
  # The C runtime's localtime_r and gmtime_r, as the portable code calls them.
  _POSIX_THREAD_SAFE_FUNCTIONS=200112L)
# One executable to copy: the C and C++ runtimes and winpthreads go inside it.
add_link_options(-static -static-libgcc -static-libstdc++)

set(ORVELA_HEADER_ONLY ${CMAKE_BINARY_DIR}/header-only)
file(MAKE_DIRECTORY ${ORVELA_HEADER_ONLY})
foreach(entry nlohmann fmt)
  if(NOT EXISTS ${ORVELA_HEADER_ONLY}/${entry})
    file(CREATE_LINK /usr/include/${entry} ${ORVELA_HEADER_ONLY}/${entry} SYMBOLIC)
  endif()
endforeach()
file(CREATE_LINK ${ORVELA_WIN_DEPS}/httplib/httplib.h ${ORVELA_HEADER_ONLY}/httplib.h SYMBOLIC)

add_library(sqlite3_amalgamation STATIC ${ORVELA_SQLITE_AMALGAMATION}/sqlite3.c)
target_include_directories(sqlite3_amalgamation SYSTEM PUBLIC ${ORVELA_SQLITE_AMALGAMATION})
target_compile_definitions(sqlite3_amalgamation PRIVATE SQLITE_THREADSAFE=1 SQLITE_DQS=0)
target_compile_options(sqlite3_amalgamation PRIVATE -w)
add_library(SQLite::SQLite3 ALIAS sqlite3_amalgamation)

add_library(orvela_header_only INTERFACE)
target_include_directories(orvela_header_only SYSTEM INTERFACE ${ORVELA_HEADER_ONLY})
target_compile_definitions(orvela_header_only INTERFACE FMT_HEADER_ONLY=1)
add_library(fmt::fmt ALIAS orvela_header_only)
add_library(nlohmann_json::nlohmann_json ALIAS orvela_header_only)

add_library(orvela_win_httplib INTERFACE)
target_link_libraries(orvela_win_httplib INTERFACE orvela_header_only ws2_32 crypt32)
add_library(PkgConfig::HTTPLIB ALIAS orvela_win_httplib)

add_library(orvela_win_crypto INTERFACE)
target_link_libraries(orvela_win_crypto INTERFACE bcrypt crypt32)
add_library(OpenSSL::Crypto ALIAS orvela_win_crypto)


add_library(orvela_win_qr INTERFACE)
add_library(PkgConfig::QRENCODE ALIAS orvela_win_qr)

# The system's own libraries the Windows seams call (the spooler, sockets, the shell, COM, windows,
# WinHTTP), linked where the Linux build loads CUPS and libcurl on first use.
set(ORVELA_SYSTEM_LIBRARIES winspool ws2_32 iphlpapi shell32 ole32 uuid user32 gdi32 winhttp)
