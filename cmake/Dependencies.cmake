# Every third-party library, found once; layers link the interface targets below.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(SQLite3 REQUIRED)
find_package(CURL REQUIRED)
find_package(OpenSSL REQUIRED)
find_package(pugixml CONFIG REQUIRED)
find_package(simdjson CONFIG REQUIRED)
find_package(PNG REQUIRED)
find_package(libjpeg-turbo CONFIG REQUIRED)
find_package(SDL2 CONFIG REQUIRED)
find_package(date CONFIG REQUIRED)
find_package(fmt CONFIG REQUIRED)
pkg_check_modules(PCRE2 REQUIRED IMPORTED_TARGET libpcre2-8)
pkg_check_modules(PANGOCAIRO REQUIRED IMPORTED_TARGET pangocairo)
pkg_check_modules(CAIRO REQUIRED IMPORTED_TARGET cairo)

add_library(vesko_deps_engine INTERFACE)
target_link_libraries(vesko_deps_engine INTERFACE
  Threads::Threads SQLite::SQLite3 simdjson::simdjson fmt::fmt PNG::PNG libjpeg-turbo::turbojpeg SDL2::SDL2
  PkgConfig::PANGOCAIRO PkgConfig::CAIRO)

add_library(vesko_deps_core INTERFACE)
target_link_libraries(vesko_deps_core INTERFACE
  SQLite::SQLite3 CURL::libcurl OpenSSL::Crypto OpenSSL::SSL pugixml::pugixml PkgConfig::PCRE2 date::date fmt::fmt)

if(VESKO_BUILD_TESTS)
  find_package(GTest CONFIG REQUIRED)
  pkg_check_modules(HTTPLIB REQUIRED IMPORTED_TARGET cpp-httplib)
  find_package(nlohmann_json 3.11 CONFIG REQUIRED)  # the test servers edit the packaged configuration
endif()
if(VESKO_BUILD_BENCH)
  find_package(benchmark CONFIG REQUIRED)
  find_package(nlohmann_json 3.11 CONFIG REQUIRED)
endif()
