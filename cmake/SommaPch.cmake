# cmake -DIN=<precompiled header> -DOUT=<checksum file> -P SommaPch.cmake: the checksum that
# the compiler cache hashes in place of the precompiled header.
file(SHA256 "${IN}" somma)
file(WRITE "${OUT}" "${somma}\n")
