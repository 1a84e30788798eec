# Values only the vendor's services and the installed product know. They are
# cache variables so a release can set its own; tests point the hosts at a
# loopback fake. All of them end up in one generated header, build_settings.h.

set(TVL_STAT_HOST "tongji.tarvola.com" CACHE STRING
    "Statistics service host (optionally host:port); the report POSTs to /TvlApi/Stat/Statistics.php")
set(TVL_PROMO_HOST "tg.tarvola.com" CACHE STRING
    "Promotion service host (optionally host:port); the report GETs /post.asp?key=...")
set(TVL_HOME_URL "http://www.tarvola.com/" CACHE STRING
    "Vendor home page written as URLInfoAbout into the uninstall entry")
set(TVL_STAT_KEY "YmQxK2ZqeXJNVzp+S2ZmTk8xT1RQZlglRyE5YippaU07fmI4UEw4ZF81a0duRTVQPzU=" CACHE STRING
    "RC4 key of the statistics document: 68 Base64 characters encoding a 50-byte text")
set(TVL_HEX_KEY "<5yIU8w8j36~!Mzu/Z9Y~ThfPQ@/EBOT^@7fCAX=3FLyO[UVOtUax?p9y]<9*L7W)n?WDbF+iLc[/whFA)w5UO3)?eyW^a=0[mPs.crFq" CACHE STRING
    "Default key of the hex-form text cipher: 105 printable ASCII characters (no quote, backslash, semicolon or dollar)")
set(TVL_STAT_REFERER "DXV7qtbgKHpwGPtA" CACHE STRING
    "16 letters and digits sent as the statistics report's Referer text")
set(TVL_PACK_SALT "8b164bb6ba6383b77a91d59d4ec8" CACHE STRING
    "Password salt of CDB resource packs: 14 bytes written as 28 hexadecimal digits")

function(tvl_require_match name regex what)
  if(NOT "${${name}}" MATCHES "${regex}")
    message(FATAL_ERROR "${name} must be ${what}; got '${${name}}'")
  endif()
endfunction()

tvl_require_match(TVL_STAT_HOST "^[A-Za-z0-9.-]+(:[0-9]+)?$" "a host name with an optional :port")
tvl_require_match(TVL_PROMO_HOST "^[A-Za-z0-9.-]+(:[0-9]+)?$" "a host name with an optional :port")
tvl_require_match(TVL_HOME_URL "^https?://[^\"\\\\]+$" "an http(s) address")
tvl_require_match(TVL_STAT_KEY "^[A-Za-z0-9+/]+=$" "Base64 text with one '=' of padding")
string(LENGTH "${TVL_STAT_KEY}" _len)
if(NOT _len EQUAL 68)
  message(FATAL_ERROR "TVL_STAT_KEY must be 68 characters long (50 bytes), got ${_len}")
endif()
tvl_require_match(TVL_HEX_KEY "^[!-~]+$" "printable ASCII")
if(TVL_HEX_KEY MATCHES "[\"\\\\$]")
  message(FATAL_ERROR "TVL_HEX_KEY must not contain a quote, a backslash or a dollar sign")
endif()
string(LENGTH "${TVL_HEX_KEY}" _len)
if(NOT _len EQUAL 105)
  message(FATAL_ERROR "TVL_HEX_KEY must be 105 characters long, got ${_len}")
endif()
tvl_require_match(TVL_STAT_REFERER "^[A-Za-z0-9]+$" "letters and digits")
string(LENGTH "${TVL_STAT_REFERER}" _len)
if(NOT _len EQUAL 16)
  message(FATAL_ERROR "TVL_STAT_REFERER must be 16 characters long, got ${_len}")
endif()
tvl_require_match(TVL_PACK_SALT "^[0-9A-Fa-f]+$" "hexadecimal digits")
string(LENGTH "${TVL_PACK_SALT}" _len)
if(NOT _len EQUAL 28)
  message(FATAL_ERROR "TVL_PACK_SALT must be 28 hexadecimal digits (14 bytes), got ${_len}")
endif()

string(REGEX REPLACE "([0-9A-Fa-f][0-9A-Fa-f])" "0x\\1, " TVL_PACK_SALT_BYTES "${TVL_PACK_SALT}")

configure_file(${CMAKE_CURRENT_LIST_DIR}/build_settings.h.in
               ${CMAKE_BINARY_DIR}/generated/build_settings.h @ONLY)
