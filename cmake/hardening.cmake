# The hardening Debian gives its packages, by default in every optimised build
# (Release, RelWithDebInfo, MinSizeRel), so that the program built as the
# README says is as hard to exploit as the packaged one: a stack protector,
# the checked variants of the C library's copying calls, control-flow
# protection where the compiler has it, a position-independent executable,
# and a relocation table made read-only once the program is loaded.
#
# A user's own flags win: each kind is left out when CXXFLAGS or LDFLAGS
# (CMAKE_CXX_FLAGS, CMAKE_EXE_LINKER_FLAGS) already say something about it,
# for or against, as dpkg-buildflags does for a package build. The sanitizer
# and fuzz builds go without: ASan replaces the very calls that
# _FORTIFY_SOURCE checks.
option(KESTREL_HARDENING "Harden optimised builds (stack protector, _FORTIFY_SOURCE, PIE, RELRO, BIND_NOW)" ON)

if(KESTREL_HARDENING AND NOT KESTREL_SANITIZE AND NOT KESTREL_FUZZ)
  include(CheckCXXCompilerFlag)
  include(CheckCXXSourceCompiles)
  include(CheckPIESupported)

  # The user's flags for every configuration, and for the one being built.
  string(TOUPPER "${CMAKE_BUILD_TYPE}" kestrel_config)
  set(kestrel_user_cxx "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${kestrel_config}}")
  set(kestrel_user_ld "${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${kestrel_config}}")
  set(kestrel_optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  set(kestrel_hardened "")

  # A compiler flag, where the compiler takes it and the user's flags say
  # nothing that matches the pattern.
  function(kestrel_harden_with flag pattern)
    if(kestrel_user_cxx MATCHES "${pattern}")
      return()
    endif()
    string(MAKE_C_IDENTIFIER "KESTREL_HAS${flag}" has)
    check_cxx_compiler_flag(${flag} ${has})
    if(${has})
      add_compile_options("$<${kestrel_optimised}:${flag}>")
      set(kestrel_hardened ${kestrel_hardened} ${flag} PARENT_SCOPE)
    endif()
  endfunction()

  kestrel_harden_with(-fstack-protector-strong "-f(no-)?stack-protector")
  kestrel_harden_with(-fstack-clash-protection "-f(no-)?stack-clash-protection")
  # x86 only; other targets refuse the flag, and the check leaves it out.
  kestrel_harden_with(-fcf-protection "-fcf-protection")

  # Level 3 checks sizes known only at run time too; it needs the compiler's
  # __builtin_dynamic_object_size (GCC 12, clang 9) and a C library that
  # knows the level (glibc 2.34), else level 2. The -U first, so that a
  # compiler that defines the macro itself is not warned about it.
  if(NOT kestrel_user_cxx MATCHES "_FORTIFY_SOURCE")
    set(CMAKE_REQUIRED_FLAGS "-O2 -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=3")
    check_cxx_source_compiles([[
      #include <cstring>
      #if !defined(__has_builtin) || !__has_builtin(__builtin_dynamic_object_size)
      #error no dynamic object size
      #endif
      #if !defined(__GLIBC__) || __GLIBC__ < 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ < 34)
      #error a C library without level 3
      #endif
      int main() { return 0; }]] KESTREL_HAS_FORTIFY_3)
    unset(CMAKE_REQUIRED_FLAGS)
    if(KESTREL_HAS_FORTIFY_3)
      set(kestrel_fortify 3)
    else()
      set(kestrel_fortify 2)
    endif()
    add_compile_options("$<${kestrel_optimised}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=${kestrel_fortify}>")
    list(APPEND kestrel_hardened -D_FORTIFY_SOURCE=${kestrel_fortify})
  endif()

  if(NOT kestrel_user_cxx MATCHES "-f(no-)?(pie|PIE)" AND NOT kestrel_user_ld MATCHES "-(no-)?pie")
    check_pie_supported(LANGUAGES CXX)
    if(CMAKE_CXX_LINK_PIE_SUPPORTED)
      set(CMAKE_POSITION_INDEPENDENT_CODE ON)
      list(APPEND kestrel_hardened PIE)
    endif()
  endif()

  if(NOT kestrel_user_ld MATCHES "(-z,|-z )(no)?relro")
    add_link_options("$<${kestrel_optimised}:LINKER:-z,relro>")
    list(APPEND kestrel_hardened -z,relro)
  endif()
  if(NOT kestrel_user_ld MATCHES "(-z,|-z )(now|lazy)")
    add_link_options("$<${kestrel_optimised}:LINKER:-z,now>")
    list(APPEND kestrel_hardened -z,now)
  endif()

  if(kestrel_hardened AND kestrel_config MATCHES "^(RELEASE|RELWITHDEBINFO|MINSIZEREL)$")
    list(JOIN kestrel_hardened " " kestrel_hardened)
    message(STATUS "Hardening: ${kestrel_hardened}")
  endif()
endif()
