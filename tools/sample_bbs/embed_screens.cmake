# Writes OUTPUT, a C++ source holding every file of SCREENS_DIR byte for
# byte, so that the generator carries the screen files wherever it runs.
file(GLOB screens RELATIVE ${SCREENS_DIR} ${SCREENS_DIR}/*)
list(SORT screens)
set(body "")
foreach(name ${screens})
  file(READ ${SCREENS_DIR}/${name} hex HEX)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  string(APPEND body "    {\"${name}\", std::string({${bytes}})},\n")
endforeach()
file(WRITE ${OUTPUT}.tmp
"// Generated from tools/sample_bbs/screens; do not edit.
#include \"sample_bbs/sample_bbs.h\"

namespace brim::sample {

std::vector<ScreenFile> ScreenFiles() {
  return {
${body}  };
}

}  // namespace brim::sample
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
