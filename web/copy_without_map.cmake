# cmake -DSOURCE=from -DTARGET=to -P copy_without_map.cmake: copies a file
# without its source-map comment.
file(READ ${SOURCE} text)
string(REGEX REPLACE "\n//# sourceMappingURL=[^\n]*" "" text "${text}")
string(REGEX REPLACE "/\\*# sourceMappingURL=[^*]*\\*/" "" text "${text}")
file(WRITE ${TARGET} "${text}")
