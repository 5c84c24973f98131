# Endpoints, keys and addresses of the outside world. The defaults are harmless
# placeholders; a release build passes the real values with -D.
set(KELVARO_GIGYA_DOMAIN "gigya.example.invalid" CACHE STRING "Domain of the identity service (European data centre)")
set(KELVARO_GIGYA_KEY_DE "3_DE00000000000000000000000000000000000000000000000000000000000000" CACHE STRING "Identity API key for DE")
set(KELVARO_GIGYA_KEY_AT "3_AT00000000000000000000000000000000000000000000000000000000000000" CACHE STRING "Identity API key for AT")
set(KELVARO_GIGYA_KEY_SE "3_SE00000000000000000000000000000000000000000000000000000000000000" CACHE STRING "Identity API key for SE")
set(KELVARO_GIGYA_KEY_GB "3_GB00000000000000000000000000000000000000000000000000000000000000" CACHE STRING "Identity API key for GB")
set(KELVARO_GIGYA_KEY_IT "3_IT00000000000000000000000000000000000000000000000000000000000000" CACHE STRING "Identity API key for IT")
set(KELVARO_KAMEREON_URL "https://kamereon.example.invalid" CACHE STRING "Base address of the vehicle API (scheme and host, no trailing slash)")
set(KELVARO_KAMEREON_KEY "KamereonPlaceholderKey0000000000" CACHE STRING "Key of the vehicle API (32 letters and digits)")
set(KELVARO_CLOUD_ROUTE "" CACHE STRING "Tests and demo only: send every cloud request to this local base address")
set(KELVARO_HELP_URL "https://kelvaro.example.invalid/hilfe" CACHE STRING "Address of the help site")
set(KELVARO_DONATE_URL "https://kelvaro.example.invalid/spenden" CACHE STRING "Address of the donation page")
set(KELVARO_FORUM_URL "https://forum.example.invalid/kelvaro" CACHE STRING "Address of the user forum")

configure_file(${CMAKE_CURRENT_LIST_DIR}/kelvaro_build.h.in ${CMAKE_BINARY_DIR}/generated/kelvaro_build.h @ONLY)
add_library(kelvaro_build_settings INTERFACE)
target_include_directories(kelvaro_build_settings INTERFACE ${CMAKE_BINARY_DIR}/generated)
