# Turns a file into a C++ source that defines it as a byte array:
#   cmake -DINPUT=<file> -DOUTPUT=<source.cpp> -DSYMBOL=<name> -P EmbedFile.cmake
# defines  const unsigned char <name>[]  and  const int <name>Size.
file(READ "${INPUT}" hex HEX)
string(LENGTH "${hex}" digits)
math(EXPR size "${digits} / 2")
# Sixteen bytes to a line keeps the source readable in a debugger.
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){16})" "\\1\n    " bytes "${bytes}")
file(WRITE "${OUTPUT}.tmp"
"// Generated from ${INPUT} by EmbedFile.cmake; do not edit.
extern const unsigned char ${SYMBOL}[];
extern const int ${SYMBOL}Size;
alignas(16) const unsigned char ${SYMBOL}[] = {
    ${bytes}
};
const int ${SYMBOL}Size = ${size};
")
file(RENAME "${OUTPUT}.tmp" "${OUTPUT}")
