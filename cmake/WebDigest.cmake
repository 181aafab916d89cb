# Writes the size and SHA-256 of the page's data file beside it: the page checks both before
# the game starts. cmake -DDATA=<file> -DOUT=<json> -P WebDigest.cmake
file(SIZE ${DATA} size)
file(SHA256 ${DATA} sum)
file(WRITE ${OUT} "{\"size\": ${size}, \"sha256\": \"${sum}\"}\n")
