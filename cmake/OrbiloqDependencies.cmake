# The libraries the program's own code links, found once for the program's
# build and for the fuzzers', which builds the same libraries: a library
# added here reaches both.
find_package(PkgConfig REQUIRED)
pkg_check_modules(AGG REQUIRED IMPORTED_TARGET libagg)
pkg_check_modules(POLYCLIPPING REQUIRED IMPORTED_TARGET polyclipping)
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
pkg_check_modules(WEBP REQUIRED IMPORTED_TARGET libwebpmux libwebp)
find_package(nlohmann_json 3 REQUIRED)
# SVG++ (header-only, over Boost's headers) parses an SVG's path data,
# point lists and transforms for the outline a wheel rolls around.
find_package(Boost 1.74 REQUIRED)
find_path(SVGPP_INCLUDE_DIR svgpp/config.hpp REQUIRED)
