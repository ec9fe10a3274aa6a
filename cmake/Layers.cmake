# One static library per layer, linked in layer order. Each layer sees only its own headers and
# those of the layers below it: its include root holds a link to its own folder alone, and a layer
# inherits the roots of what it links. An #include that runs back up the stack does not compile.
#
#   platform < base < ledger < documents < suite < access < messaging < backup < sync < business < api < app
set(ORVELA_LAYERS platform base ledger documents suite access messaging backup sync business api app)

# The platform seam's implementation is picked by the target system: posix/ or windows/.
if(WIN32)
  set(ORVELA_PLATFORM_FOLDER windows)
  # Portable sources that lean on a library the Windows build does not have; windows/ folders hold
  # their stand-ins.
  set(ORVELA_REPLACED_SOURCES suite/CurlTransfer.cpp suite/SecretProtection.cpp suite/ApplyScript.cpp app/QrMatrix.cpp)
else()
  set(ORVELA_PLATFORM_FOLDER posix)
  set(ORVELA_REPLACED_SOURCES "")
endif()

set(ORVELA_LAYER_ROOT ${CMAKE_BINARY_DIR}/layers)
set(previous "")
foreach(layer ${ORVELA_LAYERS})
  if(layer STREQUAL "platform")
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/platform/*.cpp
         ${CMAKE_SOURCE_DIR}/src/platform/${ORVELA_PLATFORM_FOLDER}/*.cpp)
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${layer}/*.cpp)
  endif()
  # A layer's windows/ folder holds what the Windows build does its own way.
  if(WIN32 AND NOT layer STREQUAL "platform")
    file(GLOB own CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${layer}/windows/*.cpp)
    list(APPEND sources ${own})
  endif()
  foreach(replaced ${ORVELA_REPLACED_SOURCES})
    list(REMOVE_ITEM sources ${CMAKE_SOURCE_DIR}/src/${replaced})
  endforeach()
  list(FILTER sources EXCLUDE REGEX ".*/src/app/main\\.cpp$")
  add_library(orvela_${layer} STATIC ${sources})
  file(MAKE_DIRECTORY ${ORVELA_LAYER_ROOT}/${layer})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/src/${layer} ${ORVELA_LAYER_ROOT}/${layer}/${layer} SYMBOLIC)
  target_include_directories(orvela_${layer} PUBLIC ${ORVELA_LAYER_ROOT}/${layer})
  if(previous)
    target_link_libraries(orvela_${layer} PUBLIC orvela_${previous})
  endif()
  set(previous ${layer})
endforeach()

# What each layer needs from outside, at the lowest layer that uses it.
# CUPS and libcurl are loaded by their file names on first use, not linked: only their headers
# are needed here, so a program that never prints or reaches the network never maps them.
target_link_libraries(orvela_platform PUBLIC ${ORVELA_SYSTEM_LIBRARIES} Threads::Threads ${CMAKE_DL_LIBS})
target_include_directories(orvela_platform PRIVATE ${CUPS_INCLUDE_DIR})
target_link_libraries(orvela_base PUBLIC OpenSSL::Crypto fmt::fmt nlohmann_json::nlohmann_json)
target_link_libraries(orvela_ledger PUBLIC SQLite::SQLite3)
target_include_directories(orvela_suite PRIVATE ${CURL_INCLUDE_DIRS})
target_link_libraries(orvela_api PUBLIC PkgConfig::HTTPLIB)
target_link_libraries(orvela_app PUBLIC PkgConfig::QRENCODE)

# The program's version has one source, the project version; every layer may read it.
configure_file(${CMAKE_SOURCE_DIR}/src/base/Version.h.in ${CMAKE_BINARY_DIR}/generated/base-layer/base/Version.h @ONLY)
target_include_directories(orvela_base PUBLIC ${CMAKE_BINARY_DIR}/generated/base-layer)

# The A4 print rules have one source, shared with the interface page: its two lines become the
# documents layer's page style and print style.
set(ORVELA_A4_CSS ${CMAKE_SOURCE_DIR}/ui/src/a4-print.css)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${ORVELA_A4_CSS})
file(READ ${ORVELA_A4_CSS} ORVELA_A4_CSS_TEXT)
string(REGEX MATCH "^[^\n]*" ORVELA_A4_PAGE_STYLE "${ORVELA_A4_CSS_TEXT}")
string(REGEX REPLACE "^[^\n]*\n([^\n]*).*$" "\\1" ORVELA_A4_PRINT_STYLE "${ORVELA_A4_CSS_TEXT}")
configure_file(${CMAKE_SOURCE_DIR}/src/documents/PrintStyle.h.in
  ${CMAKE_BINARY_DIR}/generated/documents-layer/documents/PrintStyle.h @ONLY)
target_include_directories(orvela_documents PUBLIC ${CMAKE_BINARY_DIR}/generated/documents-layer)

# The outside services' built-in addresses are build settings, seen by the suite layer only; the
# rest of the program asks suite::OutsideAddresses.
set(ORVELA_MAKER_SERVICE_BASE "https://api.zendri.co.ke" CACHE STRING "Base URL of the maker's online service (also the backup vault)")
set(ORVELA_SMS_GATEWAY_ENDPOINT "https://api.mspace.co.ke/smsapi/v2/sendtext" CACHE STRING "Default send URL of the bulk-SMS gateway")
set(ORVELA_MAKER_CONTACT_EMAIL "support@zendri.co.ke" CACHE STRING "The maker's contact e-mail address")
set(ORVELA_PROVIDER_REQUEST_EMAIL "providers@zendri.co.ke" CACHE STRING "The maker's address for requests to add a messaging provider")
set(ORVELA_PAYSTACK_API_BASE "https://api.paystack.co" CACHE STRING "Base URL of the mobile-money and card payment provider")
set(ORVELA_PAYPAL_API_BASE "https://api-m.paypal.com" CACHE STRING "Base URL of the card checkout provider")
set(ORVELA_PAYPAL_SANDBOX_API_BASE "https://api-m.sandbox.paypal.com" CACHE STRING "Base URL of the card checkout provider's test accounts")
set(ORVELA_PAYMENT_PLACEHOLDER_EMAIL "payments@zendri.co.ke" CACHE STRING "E-mail address sent to the payment provider when the payer gave none")
configure_file(${CMAKE_SOURCE_DIR}/src/suite/OutsideHosts.h.in ${CMAKE_BINARY_DIR}/generated/suite-layer/suite/OutsideHosts.h @ONLY)
target_include_directories(orvela_suite PRIVATE ${CMAKE_BINARY_DIR}/generated/suite-layer)

target_precompile_headers(orvela_base PRIVATE
  <string> <vector> <map> <memory> <optional> <functional> <mutex>
  <nlohmann/json.hpp> <fmt/format.h>)
# Layers above base share its precompiled header (platform sits below the libraries it names).
foreach(layer ${ORVELA_LAYERS})
  if(NOT layer STREQUAL "base" AND NOT layer STREQUAL "platform")
    target_precompile_headers(orvela_${layer} REUSE_FROM orvela_base)
  endif()
endforeach()

# Everything but main(): what the program, the tests, the fuzz targets and the benchmarks link.
add_library(orvela_core INTERFACE)
target_link_libraries(orvela_core INTERFACE orvela_app)
