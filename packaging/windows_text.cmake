# cmake -DINPUT=in.txt -DOUTPUT=out.txt -P windows_text.cmake: the same text with CRLF line
# ends behind a UTF-8 byte-order mark.
file(READ "${INPUT}" text)
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
string(ASCII 239 187 191 bom)
file(WRITE "${OUTPUT}" "${bom}${text}")
