# The help's contents file as the help engine reads it: CRLF throughout,
# as Halibut does not write it, and a :Base line that names the help file,
# so that the contents open the file beside them whatever the current
# directory is.
#   cmake -DIN=raw.cnt -DOUT=ZEMTAR.cnt -DHELP=ZEMTAR.HLP -P WriteContents.cmake
file(READ ${IN} text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REGEX REPLACE "(^|\n):Base [^\n]*\n" "\\1" text "${text}")
string(STRIP "${text}" text)
string(REPLACE "\n" "\r\n" text ":Base ${HELP}\n${text}\n")
file(WRITE ${OUT} "${text}")
