# Writes INPUT's bytes as the array behind platform/jpeg/about_picture.h.
file(READ ${INPUT} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
file(WRITE ${OUTPUT} "#include \"platform/jpeg/about_picture.h\"\n"
  "namespace tessaro {\nnamespace {\nconst std::uint8_t kBytes[] = {${bytes}};\n}\n"
  "std::span<const std::uint8_t> AboutPictureJpeg() { return kBytes; }\n}\n")
