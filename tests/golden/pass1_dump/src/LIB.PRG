FUNCTION Pick( nMode, nEl )
? nBefore
PRIVATE nBefore
IF nMode = 1
   RETURN 2
ENDIF
cFile := &cMac.
RETURN Len(cFile)
FUNCTION Pick
? y
