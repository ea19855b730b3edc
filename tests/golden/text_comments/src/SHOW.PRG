* Opening comment
#include "inkey.ch"
PROCEDURE Show
x = 1 && trailing
// alone
NOTE a note line
TEXT
   x = 1 && kept as is
endtext
Text2 = 5
CLEAR
RELEASE ALL
IF .NOT. x = 5
y = TYPE("cName")
ENDIF
SET COLOR TO W/N,N/W

z = 1 + ;
  2
