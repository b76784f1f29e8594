# Run by cpack's External generator for the web build: its download is the
# staged page itself, which cpack copies to the package directory beside
# the generator's own description of the package (a .json file).
file(GLOB CPACK_EXTERNAL_BUILT_PACKAGES "${CPACK_TEMPORARY_DIRECTORY}/*.html")
