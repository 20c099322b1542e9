# Debian's hardening flags (what dpkg-buildflags gives with hardening=+all) on every build the
# project offers, so the programs built here and the package carry the same protection.
# The sanitizer and fuzz builds leave out _FORTIFY_SOURCE: ASan intercepts the very functions
# the fortified wrappers call, and the two report each other's checks. A Debug build has no
# optimizer, without which _FORTIFY_SOURCE does nothing and glibc warns.
include(CheckPIESupported)
check_pie_supported(LANGUAGES C CXX)

add_compile_options(-fstack-protector-strong -fstack-clash-protection -Wformat
                    -Werror=format-security)
if(NOT TORVANE_SANITIZE AND NOT TORVANE_FUZZ)
  add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
endif()
# In the linker flags, not the link options a target may set for itself (vemo32 does).
foreach(kind EXE SHARED MODULE)
  string(APPEND CMAKE_${kind}_LINKER_FLAGS " -Wl,-z,relro -Wl,-z,now")
endforeach()
